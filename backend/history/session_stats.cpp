/*
 * Keeps running figures per sensor id under one mutex: add folds each finite reading into that
 * sensor's running record, reset forgets every sensor and moves the start mark, and snapshot turns
 * the running sums into means for the caller.
 */
#include "history/session_stats.hpp"

#include <algorithm>
#include <cmath>

namespace calidra::history {

void SessionStats::add(const std::vector<model::SensorReading>& readings) {
    std::lock_guard lock(mutex_);
    for (const auto& reading : readings) {
        const double value = reading.temperature;
        // Non-finite readings (NaN, infinities) are skipped entirely, so they neither create a
        // sensor entry nor count towards its mean.
        if (!std::isfinite(value)) continue;
        auto& running = sensors_[reading.sensorId];
        running.current = value;
        // A sensor's first reading (count 0) sets both extremes, so the zero-initialised min and
        // max never take part; a first reading of 40.5 gives min = max = 40.5.
        running.min = running.count == 0 ? value : std::min(running.min, value);
        running.max = running.count == 0 ? value : std::max(running.max, value);
        running.sum += value;
        ++running.count;
    }
}

void SessionStats::reset(std::uint64_t since) {
    std::lock_guard lock(mutex_);
    sensors_.clear();
    since_ = since;
}

std::map<std::string, SensorStats> SessionStats::snapshot() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, SensorStats> stats;
    for (const auto& [id, running] : sensors_) {
        // Every entry comes from add, which increments count right after creating it, so count is
        // at least 1 and the mean never divides by zero.
        stats.emplace(id, SensorStats{running.current, running.min, running.max,
                                      running.sum / static_cast<double>(running.count), since_});
    }
    return stats;
}

}  // namespace calidra::history
