/*
 * Copies the sensors, readings and source health out of the cache inside a single with_lock call
 * and stamps the copy with the caller's time. Formatting then works on that copy alone.
 */
#include "metrics/metrics_snapshot.hpp"

namespace calidra::metrics {

MetricsSnapshot take_metrics_snapshot(model::LockedSensorCache& cache, std::uint64_t now) {
    MetricsSnapshot snapshot;
    snapshot.taken_at = now;
    cache.with_lock([&](const model::SensorCache& state) {
        snapshot.sensors = state.sensors;
        snapshot.readings = state.readings;
        const auto& diagnostics = state.diagnostics;
        // The diagnostics fields are renamed into SourceHealth, but the counters come from the
        // cache state itself rather than its diagnostics.
        snapshot.health = {
            .bridge_connected = diagnostics.bridgeConnected,
            .bridge_elevated = diagnostics.bridgeElevated,
            .last_payload_timestamp = diagnostics.lastPayloadTimestamp,
            .parse_errors = diagnostics.jsonParseErrors,
            .counters = state.counters,
        };
    });
    return snapshot;
}

}  // namespace calidra::metrics
