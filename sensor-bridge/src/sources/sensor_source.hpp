#pragma once

#include <chrono>
#include <cstdint>

#include "catalog.hpp"

namespace calidra::sensor_bridge {

using SteadyTime = std::chrono::steady_clock::time_point;

struct Pass {
    SteadyTime time;
    std::uint64_t number = 0;  // 0 for the first pass
};

// Sensors that are slow to answer (a SATA drive's temperature, an NVMe health log) are read
// on every tenth pass; the passes between carry their last value.
inline constexpr std::uint64_t kSlowSensorPassInterval = 10;

inline bool slow_sensors_due(const Pass& pass) {
    return pass.number % kSlowSensorPassInterval == 0;
}

// One kind of hardware access, set up at discovery (its sensors added to the catalog) and
// sampled on every pass. A sensor that cannot be read is left out of that pass's batch and
// tried again on the next; nothing a source meets ends the pass.
class SensorSource {
  public:
    virtual ~SensorSource() = default;
    virtual void sample(const Pass& pass, ReadingBatch& batch) = 0;
};

}  // namespace calidra::sensor_bridge
