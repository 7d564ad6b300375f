#include "core/supervisor.hpp"

#include <cstdio>
#include <thread>
#include <unordered_set>
#include <variant>

#include "base/log.hpp"
#include "bridge/executable_search.hpp"
#include "core/fallback_sampler.hpp"
#include "model/records_json.hpp"
#include "platform/bridge_locations.hpp"
#include "platform/paths.hpp"

namespace calidra::core {
namespace {

using base::log_line;

constexpr const char* kNotFoundText =
    "Sensor bridge not found. Running in fallback mode (CPU usage only).";
constexpr const char* kCrashedText = "Bridge crashed during hardware scan";
constexpr const char* kReadyPayload = "\"ready\"";

std::string seconds_with_one_decimal(std::chrono::steady_clock::duration elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::chrono::duration<double>(elapsed).count());
    return text;
}

}  // namespace

SupervisorEnvironment system_supervisor_environment(bool elevate_bridge) {
    return {
        .timings = {},
        .resource_directory = platform::resource_directory(),
        .search_candidates = bridge::default_bridge_search_candidates(),
        .processes = platform::make_process_table(),
        .launcher = platform::make_bridge_launcher(elevate_bridge),
        .run_fallback = [](model::SensorCacheHandle cache,
                           AppHandle& app) { run_fallback_sampler(std::move(cache), app); },
    };
}

Supervisor::Supervisor(AppHandle& app, model::SensorCacheHandle cache,
                       SupervisorEnvironment environment)
    : app_(app), cache_(std::move(cache)), environment_(std::move(environment)) {}

void Supervisor::run() {
    // Both the discovery budget and the discovery time in the log count from here.
    start_ = Clock::now();

    std::optional<std::filesystem::path> resource_candidate;
    if (environment_.resource_directory) {
        resource_candidate = *environment_.resource_directory / platform::bridge_executable_name();
    }
    const auto found =
        bridge::find_bridge_executable(resource_candidate, environment_.search_candidates);
    if (!found) {
        log_line(std::string("[MAIN] ") + kNotFoundText);
        fall_back_at_start(kNotFoundText, false);
        return;
    }
    bridge_path_ = *found;
    log_line("[MAIN] Found sensor bridge at: " + bridge_path_.string());

    auto outcome = launch();
    if (std::holds_alternative<bridge::ElevationRefused>(outcome)) {
        const std::string refused(launch_terms().refused_at_start);
        log_line("[MAIN] " + refused);
        fall_back_at_start(refused, true);
        return;
    }
    if (const auto* failed = std::get_if<bridge::Failed>(&outcome)) {
        log_line("[MAIN] Failed to spawn sensor bridge: " + failed->message);
        fall_back_at_start("Bridge spawn failed: " + failed->message, true);
        return;
    }
    connection_ = std::move(std::get<bridge::Connected>(outcome).connection);
    log_line("[MAIN] Sensor bridge spawned and connected via TCP");
    log_line("[MAIN] Waiting for discovery (timeout: " +
             base::seconds_text(environment_.timings.discovery_budget) + "s)...");
    if (await_discovery()) run_main_loop();
}

const platform::LaunchTerms& Supervisor::launch_terms() const {
    return platform::launch_terms(environment_.launcher->elevates());
}

bridge::LaunchOutcome Supervisor::launch() {
    return bridge::launch_bridge(bridge_path_, {*environment_.processes, *environment_.launcher,
                                                environment_.timings, environment_.verbose_log});
}

void Supervisor::settle_start(const std::function<void(model::SensorCache&)>& change) {
    cache_->with_lock([&](model::SensorCache& state) {
        change(state);
        state.initialized = true;
    });
    app_.emit("backend-status", kReadyPayload);
}

// The record sent is exactly the one in the cache; emitting only queues, so holding the
// lock meanwhile cannot block a command for long.
void Supervisor::emit_diagnostics_locked() {
    cache_->with_lock([&](model::SensorCache& state) {
        app_.emit("diagnostics-update", model::to_json(state.diagnostics));
    });
}

void Supervisor::fall_back_at_start(const std::string& error_log, bool bridge_failed) {
    settle_start([&](model::SensorCache& state) {
        state.diagnostics.bridgeState = model::BridgeState::fallback;
        // Empty when none was found; a found bridge that would not start is still named.
        state.diagnostics.bridgePath = platform::path_text(bridge_path_);
        state.diagnostics.errorLog = error_log;
        state.diagnostics.bridgeRunning = false;
        state.diagnostics.bridgeConnected = false;
        state.diagnostics.bridgeElevated = false;
        state.diagnostics.bridgeFailed = bridge_failed;
    });
    emit_diagnostics_locked();
    environment_.run_fallback(cache_, app_);
}

bool Supervisor::await_discovery() {
    const auto& timings = environment_.timings;
    while (true) {
        // Checked before every receive, so a launch that used up the budget by itself
        // ends the wait before the first one.
        if (Clock::now() - start_ >= timings.discovery_budget) {
            log_line("[MAIN] Discovery timeout \u2014 proceeding without sensors");
            const std::string reason = "Bridge did not respond within " +
                                       base::seconds_text(timings.discovery_budget) + " seconds";
            settle_start([&](model::SensorCache& state) {
                state.diagnostics.errorLog = reason;
                state.diagnostics.bridgeState = model::BridgeState::running;
            });
            return true;
        }
        const auto message = connection_->receive(timings.startup_receive_timeout);
        if (!message) {
            if (connection_->connected()) continue;
            log_line("[MAIN] Bridge process died during startup");
            stop_at_scan(kCrashedText);
            return false;
        }
        if (message->type == "error") {
            log_line("[MAIN] Bridge error: " + message->error.value_or("unknown"));
            stop_at_scan(message->error.value_or(""));
            return false;
        }
        if (message->type == "heartbeat") {
            log_line("[MAIN] Bridge heartbeat received \u2014 scanning hardware...");
            continue;
        }
        if (message->type != "discovery") continue;

        interpreter_.apply_discovery(*message);
        auto sensors = interpreter_.sensors();
        auto diagnostics = running_diagnostics();
        log_line("[MAIN] Discovery complete: " + std::to_string(sensors.size()) + " sensors (" +
                 std::to_string(diagnostics.parsedTemperatureCount) + " temperature) (" +
                 seconds_with_one_decimal(Clock::now() - start_) + "s)");
        settle_start([&](model::SensorCache& state) {
            state.sensors = std::move(sensors);
            state.diagnostics = std::move(diagnostics);
        });
        emit_diagnostics_locked();
        return true;
    }
}

void Supervisor::stop_at_scan(const std::string& reason) {
    connection_->close();
    // The record says what happened: the bridge was found and is no longer running, and
    // why. It is announced so an open page can offer the retry at once.
    settle_start([&](model::SensorCache& state) {
        state.diagnostics.errorLog = reason;
        state.diagnostics.bridgePath = platform::path_text(bridge_path_);
        state.diagnostics.bridgeRunning = false;
        state.diagnostics.bridgeConnected = false;
        state.diagnostics.bridgeState = model::BridgeState::stopped;
    });
    emit_diagnostics_locked();
}

void Supervisor::run_main_loop() {
    const auto& timings = environment_.timings;
    std::uint32_t failure_count = 0;
    while (true) {
        const auto message = connection_->receive(timings.main_receive_timeout);
        if (message) {
            failure_count = 0;
            handle_message(*message);
            continue;
        }
        // A timeout, a blank or undecodable line, or a lost connection: all count as an
        // empty window.
        ++failure_count;
        if (failure_count <= timings.failure_limit && connection_->connected()) continue;
        if (!restart(failure_count)) return;
    }
}

void Supervisor::handle_message(const protocol::BridgeMessage& message) {
    if (message.type == "error") {
        log_line("[MAIN] Bridge error: " + message.error.value_or("unknown"));
    } else if (message.type == "readings" && message.readings) {
        publish_readings(*message.readings);
    }
}

// A relaunched bridge's interpreter knows no sensors until its discovery, and a bridge may
// send heartbeats while it scans: taking only a discovery that comes first would leave every
// later batch interpreted against an empty list (no CPU metrics, no sensor count) for good.
std::optional<protocol::BridgeMessage> Supervisor::await_rediscovery() {
    const auto& timings = environment_.timings;
    const auto deadline = Clock::now() + timings.post_restart_receive_timeout;
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds::zero()) return std::nullopt;
        auto message = connection_->receive(left);
        if (!message) {
            // Blank or undecodable lines are waited through; a lost bridge is the main
            // loop's to notice.
            if (connection_->connected()) continue;
            return std::nullopt;
        }
        if (message->type == "heartbeat") continue;
        if (message->type == "discovery") {
            adopt_discovery(*message);
            return std::nullopt;
        }
        // Anything else ends the wait and is handled as the main loop would, so a bridge
        // that never rediscovers loses no batch.
        return message;
    }
}

void Supervisor::publish_readings(const std::vector<protocol::BridgeReading>& readings) {
    const auto batch = interpreter_.interpret_readings(readings);
    std::unordered_set<std::string> reported_ids;
    for (const auto& reading : batch.readings)
        reported_ids.insert(reading.sensorId);
    auto diagnostics = running_diagnostics(&reported_ids);
    // Readings, metrics and diagnostics of one batch change together: a command never sees
    // a mix of two batches.
    cache_->with_lock([&](model::SensorCache& state) {
        state.readings = batch.readings;
        state.cpu_metrics = batch.metrics;
        state.diagnostics = std::move(diagnostics);
        ++state.counters.reading_batches;
    });
    cache_->record(batch.readings);
    app_.emit("sensor-readings", model::to_json(batch.readings));
    app_.emit("cpu-metrics", model::to_json(batch.metrics));
    emit_diagnostics_locked();
}

bool Supervisor::restart(std::uint32_t& failure_count) {
    const auto& timings = environment_.timings;
    log_line("[MAIN] Bridge disconnected (failures: " + std::to_string(failure_count) +
             "). Restarting...");
    // Until the relaunched bridge delivers, the page says the bridge is lost rather than
    // showing the last readings as if they were current.
    cache_->with_lock([&](model::SensorCache& state) {
        ++state.counters.bridge_restarts;
        state.diagnostics.bridgeState = model::BridgeState::restarting;
        state.diagnostics.bridgeConnected = false;
        app_.emit("diagnostics-update", model::to_json(state.diagnostics));
    });
    std::this_thread::sleep_for(timings.restart_pause);

    // The launch's stale-process sweep ends the old bridge if it still runs.
    auto outcome = launch();
    if (auto* connected = std::get_if<bridge::Connected>(&outcome)) {
        connection_->close();
        connection_ = std::move(connected->connection);
        interpreter_ = {};
        failure_count = 0;
        if (auto first = await_rediscovery()) handle_message(*first);
        return true;
    }
    if (const auto* failed = std::get_if<bridge::Failed>(&outcome)) {
        log_line("[MAIN] Bridge restart failed: " + failed->message);
        std::this_thread::sleep_for(timings.failed_restart_pause);
        return true;
    }
    log_line(std::string(launch_terms().refused_on_restart_log));
    cache_->with_lock([&](model::SensorCache& state) {
        state.diagnostics.bridgeState = model::BridgeState::fallback;
        state.diagnostics.bridgeFailed = true;
        state.diagnostics.bridgeRunning = false;
        state.diagnostics.bridgeConnected = false;
        state.diagnostics.errorLog = launch_terms().refused_on_restart;
        app_.emit("diagnostics-update", model::to_json(state.diagnostics));
    });
    environment_.run_fallback(cache_, app_);
    return false;
}

void Supervisor::adopt_discovery(const protocol::BridgeMessage& discovery) {
    interpreter_.apply_discovery(discovery);
    auto sensors = interpreter_.sensors();
    auto diagnostics = running_diagnostics();
    cache_->with_lock([&](model::SensorCache& state) {
        state.sensors = std::move(sensors);
        state.diagnostics = std::move(diagnostics);
        app_.emit("diagnostics-update", model::to_json(state.diagnostics));
    });
}

model::BridgeDiagnostics Supervisor::running_diagnostics(
    const std::unordered_set<std::string>* reported_ids) const {
    auto diagnostics = connection_->diagnostics();
    interpreter_.describe(diagnostics, reported_ids);
    diagnostics.bridgeState = model::BridgeState::running;
    return diagnostics;
}

void run_supervisor(AppHandle& app, model::SensorCacheHandle cache, bool elevate_bridge,
                    bool verbose_log) {
    const bool elevate = elevate_bridge || platform::elevation_requested_by_environment();
    auto environment = system_supervisor_environment(elevate);
    environment.verbose_log = verbose_log;
    Supervisor(app, std::move(cache), std::move(environment)).run();
}

}  // namespace calidra::core
