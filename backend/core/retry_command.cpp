#include "core/retry_command.hpp"

#include <exception>
#include <string>

#include "model/records_json.hpp"

namespace calidra::core {

std::optional<platform::CommandReply> dispatch_retry_command(
    std::string_view command, const model::SensorCacheHandle& cache,
    const std::function<void()>& start_supervisor) {
    if (command != "retry") return std::nullopt;
    // Checked and changed in one locked step: of two retries at once, only one starts.
    std::optional<model::BridgeDiagnostics> restarting;
    std::string_view current;
    cache->with_lock([&](model::SensorCache& state) {
        current = model::json_name(state.diagnostics.bridgeState);
        if (state.diagnostics.bridgeState != model::BridgeState::stopped) return;
        state.diagnostics.bridgeState = model::BridgeState::starting;
        restarting = state.diagnostics;
    });
    if (!restarting) {
        return platform::CommandReply::refusal(
            "retry is only possible after the sensor bridge stopped during its hardware scan "
            "(the bridge is " +
            std::string(current) + ")");
    }
    try {
        start_supervisor();
    } catch (const std::exception& error) {
        cache->with_lock([](model::SensorCache& state) {
            state.diagnostics.bridgeState = model::BridgeState::stopped;
        });
        return platform::CommandReply::failure(std::string("Cannot retry: ") + error.what());
    }
    return model::to_json(*restarting);
}

}  // namespace calidra::core
