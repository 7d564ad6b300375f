// The bridge program as the monitor runs it: a listener on loopback, the program started with
// "{interval} --port {port}", JSON lines back, "quit" or a closed connection to end it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Generous: the machine running the tests may be busy; nothing here measures speed.
constexpr auto kPatience = 15s;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// The monitor's side: listens on a system-chosen loopback port and reads JSON lines.
class MonitorStandIn {
  public:
    MonitorStandIn() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(listener_.get(), 1), 0);
        EXPECT_EQ(::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length),
                  0);
        port_ = ntohs(address.sin_port);
    }

    std::uint16_t port() const { return port_; }

    bool accept() {
        pollfd watched{listener_.get(), POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(kPatience / 1ms)) != 1) return false;
        connection_.reset(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        return connection_.get() >= 0;
    }

    // The next message, or nothing when the bridge closed or stayed silent.
    std::optional<json> next_message() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (true) {
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                auto message = json::parse(pending_.substr(0, end));
                pending_.erase(0, end + 1);
                return message;
            }
            const auto left = deadline - std::chrono::steady_clock::now();
            pollfd watched{connection_.get(), POLLIN, 0};
            if (left <= 0s || ::poll(&watched, 1, static_cast<int>(left / 1ms)) != 1)
                return std::nullopt;
            char buffer[4096];
            const auto received = ::recv(connection_.get(), buffer, sizeof buffer, 0);
            if (received <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<std::size_t>(received));
        }
    }

    // The next message that is not a heartbeat.
    std::optional<json> next_non_heartbeat() {
        auto message = next_message();
        while (message && (*message)["type"] == "heartbeat")
            message = next_message();
        return message;
    }

    void send(std::string_view text) const {
        ASSERT_EQ(::send(connection_.get(), text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }
    void close() { connection_.reset(); }

  private:
    FileDescriptor listener_;
    FileDescriptor connection_;
    std::uint16_t port_ = 0;
    std::string pending_;
};

// The bridge program, killed if a test leaves it running.
class BridgeProcess {
  public:
    BridgeProcess(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& extra_environment = {}) {
        std::vector<std::string> argument_texts{CALIDRA_BRIDGE_PROGRAM};
        argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : argument_texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        std::vector<std::string> environment_texts(extra_environment);
        for (char** variable = environ; *variable != nullptr; ++variable)
            environment_texts.emplace_back(*variable);
        std::vector<char*> envp;
        for (auto& text : environment_texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        EXPECT_EQ(::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    }

    ~BridgeProcess() {
        if (pid_ > 0 && !exit_status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

    // The exit status, or nothing when the program is still running after a long wait.
    std::optional<int> wait_for_exit() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!exit_status_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        return exit_status_;
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> exit_status_;
};

const fs::path kDesktop = fs::path(CALIDRA_BRIDGE_FIXTURES_DIR) / "amd-desktop";

void expect_stamped_by(const json& message, pid_t pid) {
    ASSERT_TRUE(message.contains("pid") && message["pid"].is_number_unsigned()) << message;
    EXPECT_EQ(message["pid"].get<pid_t>(), pid);
    ASSERT_TRUE(message.contains("timestamp") && message["timestamp"].is_number_unsigned())
        << message;
    EXPECT_GT(message["timestamp"].get<std::uint64_t>(), 1'600'000'000'000U);
}

std::set<std::string> check_discovery(const json& discovery) {
    EXPECT_EQ(discovery["type"], "discovery");
    EXPECT_TRUE(discovery["isElevated"].is_boolean());
    std::set<std::string> ids;
    for (const auto& sensor : discovery["sensors"]) {
        for (const auto* key :
             {"id", "name", "sensorType", "identifier", "parent", "hardwareName", "category"})
            EXPECT_TRUE(sensor.contains(key) && sensor[key].is_string()) << key << " in " << sensor;
        ids.insert(sensor["id"].get<std::string>());
    }
    for (const auto& hardware : discovery["hardware"]) {
        for (const auto* key : {"identifier", "name", "hardwareType"})
            EXPECT_TRUE(hardware.contains(key) && hardware[key].is_string()) << key;
    }
    EXPECT_EQ(ids.size(), discovery["sensors"].size()) << "ids are unique";
    return ids;
}

TEST(BridgeProcess, StreamsDiscoveryThenReadingsAndEndsOnQuit) {
    MonitorStandIn monitor;
    BridgeProcess bridge({"50", "--port", std::to_string(monitor.port()), "--sysfs-root",
                          (kDesktop / "sys").string(), "--procfs-root",
                          (kDesktop / "proc").string(), "--dev-root", (kDesktop / "dev").string()});
    ASSERT_TRUE(monitor.accept());

    // A scan of a fixture tree takes far less than the heartbeat interval, so the discovery
    // comes first, as a relaunched bridge's must.
    const auto message = monitor.next_message();
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["type"], "discovery");
    expect_stamped_by(*message, bridge.pid());
    const auto ids = check_discovery(*message);
    EXPECT_TRUE(ids.contains("cpu-load-total"));

    for (int batch = 0; batch < 3; ++batch) {
        const auto readings = monitor.next_message();
        ASSERT_TRUE(readings);
        EXPECT_EQ((*readings)["type"], "readings");
        expect_stamped_by(*readings, bridge.pid());
        EXPECT_FALSE((*readings)["readings"].empty());
        for (const auto& reading : (*readings)["readings"]) {
            EXPECT_TRUE(ids.contains(reading["sensorId"].get<std::string>())) << reading;
            EXPECT_TRUE(reading["value"].is_number()) << reading;
            EXPECT_TRUE(reading["sensorType"].is_string()) << reading;
        }
    }

    monitor.send("quit\n");
    EXPECT_EQ(bridge.wait_for_exit(), 0);
}

TEST(BridgeProcess, TakesItsRootsFromTheEnvironmentAndEndsWhenTheMonitorCloses) {
    MonitorStandIn monitor;
    BridgeProcess bridge({"50", "--port", std::to_string(monitor.port())},
                         {"CALIDRA_SYSFS_ROOT=" + (kDesktop / "sys").string(),
                          "CALIDRA_PROCFS_ROOT=" + (kDesktop / "proc").string(),
                          "CALIDRA_DEV_ROOT=" + (kDesktop / "dev").string()});
    ASSERT_TRUE(monitor.accept());
    const auto discovery = monitor.next_non_heartbeat();
    ASSERT_TRUE(discovery);
    // Only the fixture has this drive.
    EXPECT_TRUE(check_discovery(*discovery).contains("storage-block-0000:01:00.0-read"));

    monitor.close();
    EXPECT_EQ(bridge.wait_for_exit(), 0);
}

TEST(BridgeProcess, SaysWhyWhenItCanReadNoSensorAtAll) {
    const fs::path nowhere = fs::path(::testing::TempDir()) /
                             ("calidra-bridge-empty-machine-" + std::to_string(::getpid()));
    fs::create_directories(nowhere);
    MonitorStandIn monitor;
    BridgeProcess bridge({"50", "--port", std::to_string(monitor.port()), "--sysfs-root",
                          nowhere.string(), "--procfs-root", nowhere.string()});
    ASSERT_TRUE(monitor.accept());

    const auto error = monitor.next_non_heartbeat();
    ASSERT_TRUE(error);
    EXPECT_EQ((*error)["type"], "error");
    expect_stamped_by(*error, bridge.pid());
    EXPECT_NE((*error)["error"].get<std::string>().find("No hardware sensors could be read"),
              std::string::npos);
    EXPECT_EQ(bridge.wait_for_exit(), 1);
    fs::remove_all(nowhere);
}

TEST(BridgeProcess, RefusesABadCommandLine) {
    BridgeProcess bridge({"soon", "--port", "1"});
    EXPECT_EQ(bridge.wait_for_exit(), 2);
}

}  // namespace
}  // namespace calidra::sensor_bridge
