/*
 * Launches the sensor bridge and connects to it over loopback TCP. Stale bridges are ended first,
 * then a listener is bound and its port is passed on the bridge's command line. Only a connection
 * owned by the launched process is kept. The accepted stream is duplicated: one handle goes with
 * the channel's sending end to a detached reader thread, and the other handle, with the receiving
 * end, becomes the BridgeConnection the caller owns. Each failing step returns Failed with a
 * message, while a launch that yields no process returns ElevationRefused.
 */
#include "bridge/bridge_launch.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "bridge/bridge_reader.hpp"
#include "common/ascii_case_folding.hpp"
#include "platform/paths.hpp"

namespace calidra::bridge {
namespace {

using Clock = std::chrono::steady_clock;

// The system's text for the error code, not the exception's what().
std::string error_text(const std::system_error& error) {
    return error.code().message();
}

// Reading the peer can itself fail. A fixed phrase keeps the log line from throwing.
std::string describe_peer(const platform::TcpStream& connection) {
    try {
        return connection.peer_endpoint().text();
    } catch (const std::system_error&) {
        return "an unknown address";
    }
}

// The first connection that comes from the launched bridge, or the outcome that ends the
// wait. The deadline counts from the launch call's return, not from the listener's start.
std::variant<platform::TcpStream, Failed> accept_bridge_connection(
    platform::LoopbackListener& listener, const platform::LaunchedProcess& bridge,
    const base::Timings& timings, std::string_view no_connection_cause) {
    // Fixed once on entry: rejected connections and polling pauses all count against the same
    // deadline.
    const auto deadline = Clock::now() + timings.accept_deadline;
    try {
        // Non-blocking accept returns nothing when no connection waits, which lets the loop check
        // the deadline between polls.
        listener.set_blocking(false);
    } catch (const std::system_error&) {
        // Accepting then blocks until a connection comes; the deadline cannot be kept, but
        // a bridge that starts still gets through.
    }
    while (true) {
        std::optional<platform::TcpStream> connection;
        try {
            connection = listener.accept();
        } catch (const std::system_error& error) {
            // Any accept error ends the whole wait, not just this attempt.
            return Failed{"TCP accept error: " + error_text(error)};
        }
        if (!connection) {
            if (Clock::now() >= deadline) {
                return Failed{"Bridge did not connect within " +
                              base::seconds_text(timings.accept_deadline) + " seconds " +
                              std::string(no_connection_cause)};
            }
            // Wakes at once for a connection: the sooner its owner is checked, the less
            // likely a bridge that sends its lines and closes has already gone.
            listener.wait_for_connection(timings.accept_poll_interval);
            continue;
        }
        // A connection from another process is logged and destroyed at the end of the iteration,
        // and the wait goes on.
        if (bridge.owns_peer_of(*connection)) return std::move(*connection);
        base::log_line("[BRIDGE] Rejected connection from " + describe_peer(*connection) +
                       ": it does not come from the launched bridge");
    }
}

}  // namespace

// A substring test on the lower-cased name, so "Calidra.SensorBridge.exe" matches; terminate's
// outcome is not checked.
void kill_stale_bridges(platform::ProcessTable& processes) {
    for (const auto& process : processes.running_processes()) {
        const auto name = common::lowercase_for_ascii_match(process.name);
        if (name.find("calidra.sensorbridge") == std::string::npos) continue;
        base::log_line("[BRIDGE] Killing stale bridge process PID=" + std::to_string(process.pid));
        processes.terminate(process.pid);
    }
}

LaunchOutcome launch_bridge(const std::filesystem::path& executable,
                            const LaunchEnvironment& environment) {
    const auto& timings = environment.timings;
    kill_stale_bridges(environment.processes);
    // The stale-bridge pause comes between the terminations and binding the new listener.
    std::this_thread::sleep_for(timings.stale_bridge_pause);

    // Destroying the listener closes it, so every return below leaves it closed.
    std::optional<platform::LoopbackListener> listener;
    try {
        listener.emplace();
    } catch (const std::system_error& error) {
        return Failed{"Failed to bind TCP listener: " + error_text(error)};
    }
    std::uint16_t port = 0;
    try {
        port = listener->port();
    } catch (const std::system_error& error) {
        return Failed{"Failed to get listener port: " + error_text(error)};
    }
    base::log_line("[BRIDGE] TCP listener bound on port " + std::to_string(port));
    try {
        // Failure is only logged; the accept loop switches the listener to non-blocking anyway.
        listener->set_blocking(true);
    } catch (const std::system_error& error) {
        base::log_line("[BRIDGE] Warning: could not configure listener: " + error_text(error));
    }

    const std::string path = platform::path_text(executable);
    // For port 50123 the parameters read "1000 --port 50123".
    const std::string parameters = "1000 --port " + std::to_string(port);
    // The log phrases depend on whether the launcher elevates.
    const auto& terms = platform::launch_terms(environment.launcher.elevates());
    base::log_line(std::string(terms.launching) + path + " " + parameters);
    const auto launch = environment.launcher.launch(path, parameters);
    // Any launch without a process, whatever its error code, is reported as ElevationRefused
    // rather than Failed.
    if (!launch.process) {
        base::log_line(std::string(terms.failed_before_code) + std::to_string(launch.error_code) +
                       std::string(terms.failed_after_code));
        return ElevationRefused{};
    }
    base::log_line(std::string(terms.accepted));
    base::log_line("[BRIDGE] Waiting for bridge TCP connection (" +
                   base::seconds_text(timings.accept_deadline) + "s timeout)...");

    auto accepted =
        accept_bridge_connection(*listener, *launch.process, timings, terms.no_connection_cause);
    // Returning here destroys the optional listener, closing it.
    if (auto* failed = std::get_if<Failed>(&accepted)) return std::move(*failed);
    auto stream = std::get<platform::TcpStream>(std::move(accepted));
    // Closed once the bridge is connected, so no later connection can reach the program.
    listener.reset();
    base::log_line("[BRIDGE] Bridge connected from " + describe_peer(stream));

    try {
        // The stream came from a listener set non-blocking. It is made blocking for the reader
        // thread, and a failure is only logged.
        stream.set_blocking(true);
    } catch (const std::system_error& error) {
        base::log_line("[BRIDGE] Warning: could not set stream to blocking mode: " +
                       error_text(error));
    }
    platform::TcpStream second;
    try {
        // Two handles on one socket: the reader reads through one, while the connection writes
        // "quit" and shuts down through the other.
        second = stream.duplicate();
    } catch (const std::system_error& error) {
        return Failed{"Failed to clone TCP stream: " + error_text(error)};
    }

    auto [sender, receiver] = make_line_channel();
    try {
        // Detached: the thread owns its stream and sender, and it ends when
        // BridgeConnection::close shuts the socket down or drops the receiving end.
        std::thread(run_bridge_reader, std::move(stream), std::move(sender)).detach();
    } catch (const std::system_error& error) {
        return Failed{"Failed to start the bridge reader thread: " + error_text(error)};
    }
    const TrafficLogPolicy log_policy{.verbose = environment.verbose_log,
                                      .detail_period = timings.bridge_log_detail_period,
                                      .summary_interval = timings.bridge_log_summary_interval};
    return Connected{std::make_unique<BridgeConnection>(path, std::move(receiver),
                                                        std::move(second), timings, log_policy)};
}

}  // namespace calidra::bridge
