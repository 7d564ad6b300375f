/*
 * Finds the hottest current temperature by matching the newest readings against the ids of the
 * temperature sensors.
 */
#include "core/hottest_temperature.hpp"

#include <cmath>
#include <string_view>
#include <unordered_set>

namespace calidra::core {

std::optional<double> hottest_temperature(const model::SensorCache& cache) {
    // The string_view keys point into cache.sensors, so the set is valid only while that cache is
    // unchanged, as it is under its lock.
    std::unordered_set<std::string_view> temperature_sensors;
    for (const auto& sensor : cache.sensors)
        if (sensor.sensorType == model::SensorType::temperature)
            temperature_sensors.insert(sensor.id);
    std::optional<double> hottest;
    for (const auto& reading : cache.readings) {
        if (!std::isfinite(reading.temperature) || !temperature_sensors.contains(reading.sensorId))
            continue;
        if (!hottest || reading.temperature > *hottest) hottest = reading.temperature;
    }
    return hottest;
}

}  // namespace calidra::core
