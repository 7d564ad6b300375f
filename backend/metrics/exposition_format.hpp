#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "metrics/metrics_snapshot.hpp"

namespace calidra::metrics {

struct ExpositionSettings {
    // How often a fresh batch of readings arrives: the bridge is launched with this
    // interval and the fallback sampler takes a pass as often.
    std::chrono::milliseconds reading_interval{1000};
    // Readings older than this many intervals are left out, so a source that has gone
    // silent shows as a gap in the graphs instead of its last value repeated.
    int intervals_until_stale = 3;
    std::string_view version;
};

// The snapshot in the Prometheus text exposition format 0.0.4: one gauge family per kind
// of quantity, in its base unit (loads as 0–1 ratios, clocks in hertz, data in bytes),
// labelled with the sensor's id, the bridge's name for it, its hardware and category; then
// the health of the sensor source and the build.
std::string format_exposition(const MetricsSnapshot& snapshot, const ExpositionSettings& settings);

}  // namespace calidra::metrics
