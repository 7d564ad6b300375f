#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/records.hpp"
#include "model/sensor_cache.hpp"

namespace calidra::metrics {

// How the sensor source is doing, as far as the metrics endpoint reports it.
struct SourceHealth {
    bool bridge_connected = false;
    bool bridge_elevated = false;
    // Milliseconds since the Unix epoch of the bridge's last message; nothing before one.
    std::optional<std::uint64_t> last_payload_timestamp;
    // Counted per bridge connection: a relaunched bridge starts again from 0.
    std::uint32_t parse_errors = 0;
    model::SourceCounters counters;
};

// What one scrape reports, copied out of the cache so that formatting never holds its lock.
struct MetricsSnapshot {
    std::vector<model::SensorInfo> sensors;
    std::vector<model::SensorReading> readings;
    SourceHealth health;
    // Milliseconds since the Unix epoch when the copy was taken.
    std::uint64_t taken_at = 0;
};

// Copies under the cache's lock only what a scrape needs.
MetricsSnapshot take_metrics_snapshot(model::LockedSensorCache& cache, std::uint64_t now);

}  // namespace calidra::metrics
