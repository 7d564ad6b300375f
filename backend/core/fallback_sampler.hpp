#pragma once

#include <vector>

#include "base/timings.hpp"
#include "core/app_handle.hpp"
#include "model/records.hpp"
#include "model/sensor_cache.hpp"
#include "platform/system_info.hpp"

namespace calidra::core {

// One decimal place, halves away from zero: 0.05 becomes 0.1.
double round_to_tenth(double value);

// The CPU package temperature guessed from the average load: 35.0 °C idle, 80.0 °C at 100 %.
double estimatePackageTemperature(double average_load);

// The sensor list of the CPU-only mode: load and clock of every logical processor, then
// the estimated package temperature.
std::vector<model::SensorInfo> fallback_sensor_list(
    const std::vector<platform::LogicalProcessor>& processors);

// The reduced mode without a sensor bridge: publishes what the operating system reports
// about the processors once per second, on the supervisor's thread, for good.
class FallbackSampler {
  public:
    FallbackSampler(model::SensorCacheHandle cache, AppHandle& app, platform::SystemInfo& system,
                    base::Timings timings = {});

    [[noreturn]] void run();

    // The two phases of `run`, for tests: publish the sensor list once, then one pass.
    void start();
    void pass();

  private:
    model::SensorCacheHandle cache_;
    AppHandle& app_;
    platform::SystemInfo& system_;
    base::Timings timings_;
};

// Hands the calling thread to a sampler over this platform's processors; never returns.
[[noreturn]] void run_fallback_sampler(model::SensorCacheHandle cache, AppHandle& app,
                                       base::Timings timings = {});

}  // namespace calidra::core
