#include "bridge_session.hpp"

#include <unistd.h>

#include <iostream>
#include <string>

#include "common/clock.hpp"
#include "monitor/messages.hpp"
#include "monitor/monitor_connection.hpp"
#include "sensor_set.hpp"

namespace calidra::sensor_bridge {
namespace {

using std::chrono::steady_clock;

// Sign of life while discovery takes long (a slow drive, many chips). A quick scan sends
// none, so the discovery is the first message: a monitor may take only that one as the
// discovery of a relaunched bridge.
constexpr std::chrono::seconds kHeartbeatInterval{1};

void log_line(std::string_view text) {
    std::cerr << "Calidra.SensorBridge: " << text << '\n';
}

MessageStamp stamp_now() {
    return {static_cast<std::uint32_t>(::getpid()), common::unix_millis_now()};
}

std::string no_sensors_error(const SystemRoots& roots) {
    return "No hardware sensors could be read: no hwmon chip, processor statistics, power "
           "counter or drive was readable under " +
           roots.sysfs.string() + " and " + roots.procfs.string();
}

}  // namespace

int run_bridge_session(const BridgeOptions& options) {
    std::string error;
    auto connection = MonitorConnection::connect(options.port, error);
    if (!connection) {
        log_line(error);
        return 1;
    }

    std::string message;
    const auto send = [&](auto&& append) {
        message.clear();
        append(message);
        return connection->send(message);
    };
    auto last_heartbeat = steady_clock::now();
    auto sensors = SensorSet::discover(options.roots, [&] {
        if (steady_clock::now() - last_heartbeat < kHeartbeatInterval) return;
        last_heartbeat = steady_clock::now();
        send([](std::string& out) { append_heartbeat(out, stamp_now()); });
    });
    for (const auto& note : sensors.notes())
        log_line(note);
    if (sensors.empty()) {
        const auto text = no_sensors_error(options.roots);
        log_line(text);
        send([&](std::string& out) { append_error(out, text, stamp_now()); });
        return 1;
    }

    const bool elevated = ::geteuid() == 0;
    if (!send([&](std::string& out) {
            append_discovery(out, sensors.catalog(), elevated, stamp_now());
        }))
        return 0;

    sensors.sample(steady_clock::now());
    auto next_pass = steady_clock::now() + options.interval;
    while (connection->wait_until(next_pass) == MonitorConnection::Event::deadline_reached) {
        const auto now = steady_clock::now();
        const auto& batch = sensors.sample(now);
        if (!send([&](std::string& out) {
                append_readings(out, sensors.catalog(), batch, stamp_now());
            }))
            return 0;
        // A pass that ran late (the machine was suspended) does not cause a burst of passes.
        next_pass += options.interval;
        if (next_pass <= now) next_pass = now + options.interval;
    }
    return 0;
}

}  // namespace calidra::sensor_bridge
