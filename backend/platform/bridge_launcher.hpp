#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/loopback_sockets.hpp"

namespace calidra::platform {

// A bridge process this program started.
class LaunchedProcess {
  public:
    virtual ~LaunchedProcess() = default;

    // True when the far end of `connection`, a connection this program accepted, belongs
    // to the launched process (or a process it started): any local program can connect to
    // a loopback port, and only the bridge may feed readings.
    virtual bool owns_peer_of(const TcpStream& connection) const = 0;
};

// What one launch gave, whether or not it asked for raised rights.
struct LaunchResult {
    // Empty when the launch was refused or failed.
    std::unique_ptr<LaunchedProcess> process;
    // Why it was refused or failed, in the system's terms.
    long error_code = 0;
};

// How this system's way of starting the bridge is named in the log and the diagnostics:
// ShellExecuteW and UAC on Windows; pkexec, polkit and root on Linux when elevating, a
// plain start otherwise.
struct LaunchTerms {
    // Followed by the path and the parameters.
    std::string_view launching;
    // Around the system's error code.
    std::string_view failed_before_code;
    std::string_view failed_after_code;
    std::string_view accepted;
    // What likely went wrong when the bridge never connected, closing the launch's failure
    // text "Bridge did not connect within {seconds} seconds {cause}".
    std::string_view no_connection_cause;
    // The diagnostics' text when the first launch was refused.
    std::string_view refused_at_start;
    // The diagnostics' text and the log line when a relaunch was refused.
    std::string_view refused_on_restart;
    std::string_view refused_on_restart_log;
};

const LaunchTerms& launch_terms(bool elevate);

// Starts the bridge as a process of its own: in a new session, so a terminal's signals do
// not reach it, and without any of this program's open handles.
class BridgeLauncher {
  public:
    virtual ~BridgeLauncher() = default;

    // Starts `file` with the blank-separated `parameters`, with raised rights when the
    // launcher was made to elevate. Returns once the process runs with those rights, which
    // may take as long as the user needs to answer an authentication prompt.
    virtual LaunchResult launch(const std::string& file, const std::string& parameters) = 0;

    // Whether launches ask for raised rights, which decides the words of `launch_terms`.
    virtual bool elevates() const { return true; }
};

// With `elevate` false the bridge runs with this program's rights; with it true it asks
// the system for administrator rights, and a refused prompt fails the launch.
std::unique_ptr<BridgeLauncher> make_bridge_launcher(bool elevate);

// Whether the bridge runs elevated without being asked on the command line: always on
// Windows, where reading the sensors needs administrator rights; elsewhere when the
// environment asks for it (CALIDRA_ELEVATE_BRIDGE=1).
bool elevation_requested_by_environment();

}  // namespace calidra::platform
