#pragma once

#include <optional>

#include "model/sensor_cache.hpp"

namespace calidra::core {

// The highest value of the newest batch among the temperature sensors, in degrees Celsius;
// nothing when no temperature sensor has a finite reading in it.
std::optional<double> hottest_temperature(const model::SensorCache& cache);

}  // namespace calidra::core
