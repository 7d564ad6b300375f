#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/timings.hpp"
#include "bridge/bridge_connection.hpp"
#include "bridge/bridge_launch.hpp"
#include "bridge/message_interpretation.hpp"
#include "core/app_handle.hpp"
#include "model/sensor_cache.hpp"
#include "platform/bridge_launcher.hpp"
#include "platform/process_table.hpp"

namespace calidra::core {

// Takes the supervisor's thread over when there is no bridge to use; the program's never
// returns.
using FallbackRunner = std::function<void(model::SensorCacheHandle, AppHandle&)>;

// Everything the supervisor works with besides the application and the cache. The program
// uses the system's (`system_supervisor_environment`); tests bring their own.
struct SupervisorEnvironment {
    base::Timings timings;
    // Where installed files live; nothing when it cannot be resolved.
    std::optional<std::filesystem::path> resource_directory;
    // Where else to look for the bridge, in order, after the resource directory.
    std::vector<std::filesystem::path> search_candidates;
    std::shared_ptr<platform::ProcessTable> processes;
    std::shared_ptr<platform::BridgeLauncher> launcher;
    FallbackRunner run_fallback;
    // Log every line the bridge sends, not only those of the first minute after a launch.
    bool verbose_log = false;
};

// The program's environment: default timings, this build's search list, the system's
// processes and launcher (elevated when `elevate_bridge`), the CPU-only fallback sampler.
SupervisorEnvironment system_supervisor_environment(bool elevate_bridge);

// Runs the sensor bridge for the back end on a thread of its own: finds and launches it,
// waits for its discovery, publishes every batch of readings and relaunches a bridge that
// goes silent or disconnects. Without a usable bridge it records why in the diagnostics
// and hands the thread to the fallback sampler. It alone marks the cache initialized and
// emits "backend-status" "ready", exactly once.
class Supervisor {
  public:
    Supervisor(AppHandle& app, model::SensorCacheHandle cache, SupervisorEnvironment environment);

    // Returns only when the bridge is lost or reports an error before its discovery, or
    // when the fallback runner returns (the program's never does).
    void run();

  private:
    using Clock = std::chrono::steady_clock;

    bridge::LaunchOutcome launch();
    // This system's words for the launch and its refusal.
    const platform::LaunchTerms& launch_terms() const;
    // Settles a start without a bridge, then falls back.
    void fall_back_at_start(const std::string& error_log, bool bridge_failed);
    // True when the main loop should follow; false when the thread is to end.
    bool await_discovery();
    // Ends the start-up wait for a bridge that failed during its hardware scan; only the
    // page's retry starts a supervisor again.
    void stop_at_scan(const std::string& reason);
    // Marks the cache initialized in the same locked step as `change`, then says "ready".
    void settle_start(const std::function<void(model::SensorCache&)>& change);
    void emit_diagnostics_locked();
    void run_main_loop();
    void handle_message(const protocol::BridgeMessage& message);
    void publish_readings(const std::vector<protocol::BridgeReading>& readings);
    // False when the relaunch was refused and the fallback has run.
    bool restart(std::uint32_t& failure_count);
    // After a relaunch: waits through heartbeats, up to the post-restart timeout, for the
    // new bridge's discovery and adopts it. Returns the first other message, for the main
    // loop to handle.
    std::optional<protocol::BridgeMessage> await_rediscovery();
    void adopt_discovery(const protocol::BridgeMessage& discovery);
    // The connection's diagnostics with what the bridge's discovery said, for a running
    // bridge; given a batch's ids, with the sensors it did not report.
    model::BridgeDiagnostics running_diagnostics(
        const std::unordered_set<std::string>* reported_ids = nullptr) const;

    AppHandle& app_;
    model::SensorCacheHandle cache_;
    SupervisorEnvironment environment_;
    Clock::time_point start_;
    std::filesystem::path bridge_path_;
    std::unique_ptr<bridge::BridgeConnection> connection_;
    // What the current connection's bridge has told; replaced with the connection.
    bridge::MessageInterpreter interpreter_;
};

// The start-up hook's entry for the supervisor's thread, with the program's environment.
// `elevate_bridge` comes from the command line (--elevate-bridge); the environment variable
// CALIDRA_ELEVATE_BRIDGE=1 asks for it as well. `verbose_log` too (--verbose).
void run_supervisor(AppHandle& app, model::SensorCacheHandle cache, bool elevate_bridge = false,
                    bool verbose_log = false);

}  // namespace calidra::core
