#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "base/log.hpp"
#include "model/readings_recorder.hpp"
#include "model/records.hpp"

namespace calidra::model {

// What the metrics endpoint reports about the sensor source beyond the diagnostics record,
// which the page's contract keeps as it is. Counts only grow while the program runs.
struct SourceCounters {
    std::uint64_t bridge_restarts = 0;
    std::uint64_t reading_batches = 0;
    bool fallback_mode = false;

    bool operator==(const SourceCounters&) const = default;
};

// The back end's one shared state. `readings` always holds exactly one published batch.
struct SensorCache {
    BridgeDiagnostics diagnostics = initial_diagnostics();
    std::vector<SensorInfo> sensors;
    std::vector<SensorReading> readings;
    CpuMetrics cpu_metrics;
    SourceCounters counters;
    bool initialized = false;

    static BridgeDiagnostics initial_diagnostics() {
        BridgeDiagnostics diagnostics;
        diagnostics.errorLog = "Initializing...";
        return diagnostics;
    }
};

// The cache behind its one lock. Callers copy what they need inside `with_lock` and encode
// after it returns, so the lock is held only for the copy. No other lock may be taken
// inside, and the callback must not wait on another thread.
class LockedSensorCache {
  public:
    template <typename Access>
    decltype(auto) with_lock(Access&& access) {
        std::lock_guard lock(mutex_);
        if (poisoned_) fail_poisoned();
        try {
            return access(cache_);
        } catch (...) {
            // A writer that failed half-way may have left a batch half-replaced; nobody
            // may read the cache after that.
            poisoned_ = true;
            throw;
        }
    }

    // Set once before any thread publishes; a cache without one records nothing.
    void set_recorder(std::shared_ptr<ReadingsRecorder> recorder) {
        recorder_ = std::move(recorder);
    }

    // Hands a batch just stored to the recorder; called outside `with_lock`.
    void record(const std::vector<SensorReading>& readings) {
        if (recorder_) recorder_->record(readings);
    }

  private:
    [[noreturn]] static void fail_poisoned() {
        base::log_line("[MAIN] Fatal: the sensor cache lock is poisoned");
        std::abort();
    }

    std::mutex mutex_;
    SensorCache cache_;
    bool poisoned_ = false;
    std::shared_ptr<ReadingsRecorder> recorder_;
};

using SensorCacheHandle = std::shared_ptr<LockedSensorCache>;

inline SensorCacheHandle make_sensor_cache() {
    return std::make_shared<LockedSensorCache>();
}

}  // namespace calidra::model
