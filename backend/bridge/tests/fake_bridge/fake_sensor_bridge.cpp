// A stand-in for the sensor bridge that plays a scripted scenario, for tests that run the
// real launch path and supervisor. See README.md beside this file for the format.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/loopback_sockets.hpp"
#include "platform/paths.hpp"

namespace {

// One sensor, as announced in discovery and reported in each readings batch. Its value moves
// within base plus or minus swing, before rounding.
struct FakeSensor {
    const char* id;
    const char* name;
    const char* sensor_type;
    const char* category;
    const char* hardware;
    double base;
    double swing;
};

// Eleven sensors shared by discovery_line and readings_line, so every reading names a discovered
// sensor. A sensor's position sets the phase of its wave, so reordering them changes what a given
// batch reports.
constexpr FakeSensor kSensors[] = {
    {"cpu-load-total", "CPU Total", "Load", "CPU", "Fake CPU", 30, 20},
    {"cpu-load-0", "CPU Core #1", "Load", "CPU", "Fake CPU", 25, 20},
    {"cpu-load-1", "CPU Core #2", "Load", "CPU", "Fake CPU", 35, 20},
    {"cpu-clock-0", "CPU Core #1", "Clock", "CPU", "Fake CPU", 4200, 600},
    {"cpu-clock-1", "CPU Core #2", "Clock", "CPU", "Fake CPU", 4100, 600},
    {"cpu-temp-package", "CPU Package", "Temperature", "CPU", "Fake CPU", 55, 15},
    {"cpu-power-package", "CPU Package", "Power", "CPU", "Fake CPU", 65, 30},
    {"gpu-temp-core", "GPU Core", "Temperature", "GPU", "Fake GPU", 50, 12},
    {"gpu-fan-0", "GPU Fan", "Fan", "GPU", "Fake GPU", 1400, 300},
    {"nvme-temp-composite", "Composite Temperature", "Temperature", "Storage", "Fake NVMe SSD", 42,
     5},
    {"mb-fan-cpu", "CPU Fan", "Fan", "Motherboard", "Fake Board", 1100, 200},
};

// Wall-clock milliseconds since the Unix epoch, the timestamp each message carries.
std::uint64_t unix_millis() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// Only quotes and backslashes get a backslash in front: a"b becomes "a\"b". A scenario line can
// never hold a newline, since getline splits on it.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// Starts with a comma so it can follow any earlier field, and leaves the closing brace to the
// caller.
std::string stamp() {
    return ",\"pid\":" + std::to_string(getpid()) +
           ",\"timestamp\":" + std::to_string(unix_millis());
}

// The sensor fields go in unescaped, which works because the table holds no quotes or backslashes.
// The four hardware entries are fixed, and only isElevated depends on the scenario.
std::string discovery_line(bool elevated) {
    std::string sensors;
    for (const auto& s : kSensors) {
        if (!sensors.empty()) sensors += ',';
        sensors += std::string("{\"id\":\"") + s.id + "\",\"name\":\"" + s.name +
                   "\",\"sensorType\":\"" + s.sensor_type + "\",\"identifier\":\"/fake/" + s.id +
                   "\",\"parent\":\"/fake\",\"hardwareName\":\"" + s.hardware +
                   "\",\"category\":\"" + s.category + "\"}";
    }
    return "{\"type\":\"discovery\",\"sensors\":[" + sensors +
           "],\"hardware\":[{\"identifier\":\"/fake/cpu\",\"name\":\"Fake CPU\","
           "\"hardwareType\":\"Cpu\"},{\"identifier\":\"/fake/gpu\",\"name\":\"Fake GPU\","
           "\"hardwareType\":\"GpuNvidia\"},{\"identifier\":\"/fake/nvme\",\"name\":\"Fake NVMe "
           "SSD\",\"hardwareType\":\"Storage\"},{\"identifier\":\"/fake/board\",\"name\":\"Fake "
           "Board\",\"hardwareType\":\"Motherboard\"}],\"isElevated\":" +
           (elevated ? "true" : "false") + stamp() + "}";
}

// Values follow slow waves so that charts show movement; batch `n` is reproducible.
std::string readings_line(long n) {
    std::string readings;
    int index = 0;
    for (const auto& s : kSensors) {
        if (!readings.empty()) readings += ',';
        // value = base + swing * sin(0.3n + index), rounded to one decimal by scaling by 10. In
        // batch 0, cpu-load-total gives 30, while cpu-load-0 gives 25 + 20 * sin(1) = 41.83, which
        // becomes 41.8.
        const double value =
            std::round((s.base + s.swing * std::sin(0.3 * static_cast<double>(n) + index++)) * 10) /
            10;
        // The largest value, 4800 for cpu-clock-0, needs five significant digits, within the
        // stream's default six, so no value is printed in exponent form. A whole number prints
        // without a decimal point.
        std::ostringstream number;
        number << value;
        readings += std::string("{\"sensorId\":\"") + s.id + "\",\"value\":" + number.str() +
                    ",\"sensorType\":\"" + s.sensor_type + "\"}";
    }
    return "{\"type\":\"readings\",\"readings\":[" + readings + "]" + stamp() + "}";
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// The bridge's side of the connection, through the monitor's own socket layer, which works
// the same on every system.
class Connection {
  public:
    ~Connection() { close(); }

    // A failed loopback connect throws system_error and is reported as false, which main turns
    // into exit status 3.
    bool open(int port) {
        try {
            stream_ =
                calidra::platform::TcpStream::connect_loopback(static_cast<std::uint16_t>(port));
        } catch (const std::system_error&) {
            return false;
        }
        open_ = true;
        return true;
    }

    // A monitor that has gone away ends the fake bridge, as it would end the real one.
    void write(const std::string& bytes) {
        try {
            stream_.write_all(bytes);
        } catch (const std::system_error&) {
            // std::exit does not unwind main's stack, so this Connection's destructor does not
            // run. Status 0 makes a vanished monitor look like a normal end.
            std::exit(0);
        }
    }

    // Everything the other side sends until it shuts the connection down.
    std::string read_to_end() {
        std::string bytes;
        // A predicate that never holds reads until the peer shuts down or resets.
        read_until([](const std::string&) { return false; }, bytes);
        return bytes;
    }

    // Returns when a "quit" line arrives or the other side closes.
    void wait_for_quit() {
        std::string bytes;
        // The whole accumulated text is searched, so a "quit" line split across two reads still
        // matches.
        read_until([](const std::string& read) { return read.find("quit\n") != std::string::npos; },
                   bytes);
    }

    // open_ makes a second close, the destructor's included, do nothing. Assigning a default
    // TcpStream drops the shut-down one.
    void close() {
        if (!open_) return;
        stream_.shutdown_both();
        stream_ = calidra::platform::TcpStream();
        open_ = false;
    }

    bool is_open() const { return open_; }

  private:
    // The predicate is checked before each read, so a condition that already holds reads nothing.
    // A zero-byte read or an exception ends the loop, and bytes keeps what arrived.
    template <typename Done>
    void read_until(Done done, std::string& bytes) {
        char buffer[512];
        try {
            while (!done(bytes)) {
                const auto count = stream_.read_some(buffer);
                if (count == 0) return;
                bytes.append(buffer, count);
            }
        } catch (const std::system_error&) {
            // A reset connection has ended like a closed one.
        }
    }

    calidra::platform::TcpStream stream_;
    bool open_ = false;
};

// Status 2, the same as an unknown scenario command.
int usage_error() {
    std::cerr
        << "usage: Calidra.SensorBridge 1000 --port PORT (scenario in <executable>.scenario)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument must be exactly "1000", and no other argument order is accepted.
    if (argc != 4 || std::string(argv[1]) != "1000" || std::string(argv[2]) != "--port") {
        return usage_error();
    }
    const int port = std::atoi(argv[3]);
    const auto executable = calidra::platform::executable_path();
    if (!executable) return usage_error();
    // The scenario is found beside the running executable, under its own name with ".scenario"
    // added.
    auto scenario_path = *executable;
    scenario_path += ".scenario";
    std::ifstream scenario(scenario_path);
    if (!scenario) return usage_error();

    Connection connection;
    // Counts across every readings command, so a later command continues the waves rather than
    // restarting them.
    long batch = 0;
    for (std::string line; std::getline(scenario, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        // The rest of the line after the command word, leading blanks removed: "error  disk full"
        // gives "disk full".
        std::getline(words >> std::ws, rest);
        // Blank lines are skipped, as is any line whose first word starts with '#'.
        if (command.empty() || command[0] == '#') continue;

        if (command == "connect") {
            if (!connection.open(port)) return 3;
        } else if (command == "heartbeat") {
            connection.write("{\"type\":\"heartbeat\"" + stamp() + "}\n");
        } else if (command == "discovery") {
            connection.write(discovery_line(rest == "elevated") + "\n");
        } else if (command == "readings") {
            std::istringstream arguments(rest);
            std::string count;
            long interval = 0;
            arguments >> count >> interval;
            // "forever" never stops on its own, and the process then ends through a failed write.
            // A non-numeric count gives 0 batches, and a missing interval reads as 0.
            const long total = count == "forever" ? -1 : std::atol(count.c_str());
            for (long i = 0; total < 0 || i < total; ++i) {
                // The sleep comes only between batches: "readings 3 100" sends three lines with
                // two 100 ms pauses.
                if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(interval));
                connection.write(readings_line(batch++) + "\n");
            }
        } else if (command == "error") {
            connection.write("{\"type\":\"error\",\"error\":" + json_string(rest) + stamp() +
                             "}\n");
        } else if (command == "send") {
            // Sends the rest of the line verbatim, malformed JSON included, followed by a newline.
            connection.write(rest + "\n");
        } else if (command == "write") {
            // No newline is added, so a message can be left unfinished or split across commands.
            connection.write(unescape(rest));
        } else if (command == "fill") {
            // Written a chunk at a time, as a runaway bridge would, never held whole.
            const std::string chunk(64 * 1024, 'x');
            // 150000 bytes go out as 65536, 65536 and 18928, with no newline after them.
            for (long left = std::atol(rest.c_str()); left > 0;
                 left -= static_cast<long>(chunk.size())) {
                connection.write(
                    chunk.substr(0, static_cast<std::size_t>(std::min<long>(left, chunk.size()))));
            }
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(rest.c_str())));
        } else if (command == "close") {
            // After this, the wait for "quit" at the end of the scenario is skipped.
            connection.close();
        } else if (command == "capture") {
            // The text after "capture" names a file beside the executable that receives everything
            // the monitor sends until it shuts its side.
            const auto target = executable->parent_path() / rest;
            auto part = target;
            part += ".part";
            std::ofstream(part, std::ios::binary) << connection.read_to_end();
            // Writing to ".part" and renaming makes the target appear only once complete, for a
            // test that waits on it.
            std::filesystem::rename(part, target);
        } else if (command == "exit") {
            // Ends at once with the given status, or 0 for non-numeric text, without waiting for
            // "quit".
            return std::atoi(rest.c_str());
        } else {
            std::cerr << "fake bridge: unknown scenario command '" << command << "'\n";
            return 2;
        }
    }
    // A connection still open at the end of the scenario waits for the monitor's "quit" or close,
    // so the monitor decides when the process stops.
    if (connection.is_open()) connection.wait_for_quit();
    return 0;
}
