#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "base/timings.hpp"
#include "bridge/bridge_connection.hpp"
#include "platform/bridge_launcher.hpp"
#include "platform/process_table.hpp"

namespace calidra::bridge {

struct Connected {
    std::unique_ptr<BridgeConnection> connection;
};
// The elevated launch was refused: the prompt was cancelled or the system failed to start
// the bridge.
struct ElevationRefused {};
struct Failed {
    std::string message;
};
using LaunchOutcome = std::variant<Connected, ElevationRefused, Failed>;

// What a launch works with; the program uses the system's, tests their own.
struct LaunchEnvironment {
    platform::ProcessTable& processes;
    platform::BridgeLauncher& launcher;
    base::Timings timings;
    // Log every line the bridge sends, not only those of the first minute.
    bool verbose_log = false;
};

// Ends every other process whose name, lower-cased, contains "calidra.sensorbridge";
// failures to end one are ignored.
void kill_stale_bridges(platform::ProcessTable& processes);

// Ends stale bridges, opens a loopback listener, launches the bridge with its port and
// waits for it to connect. Only a connection from the launched bridge is accepted: any
// other local program's is closed and the wait goes on until the deadline.
LaunchOutcome launch_bridge(const std::filesystem::path& executable,
                            const LaunchEnvironment& environment);

}  // namespace calidra::bridge
