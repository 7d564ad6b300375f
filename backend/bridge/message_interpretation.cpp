/*
 * Interprets decoded bridge messages against the last discovery that carried a sensor list.
 * apply_discovery replaces the sensor list and rebuilds, with it, the map of processor sensor
 * roles from each sensor's category and lower-cased name; it also replaces the hardware list.
 * interpret_readings stamps every reading of a batch with one local time and uses that map to
 * collect CPU load, clock and package power into the metrics. describe copies the discovery's view
 * into diagnostics. Sensor type text that is not recognised maps to level.
 */
#include "bridge/message_interpretation.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "common/ascii_case_folding.hpp"
#include "common/clock.hpp"
#include "protocol/sensor_types.hpp"

namespace calidra::bridge {
namespace {

using model::SensorType;

// A plain substring search; callers lower-case the haystack first, so needles must be given in
// lower case.
bool contains(const std::string& lower_text, std::string_view needle) {
    return lower_text.find(needle) != std::string::npos;
}

std::uint32_t temperature_count(const std::vector<model::SensorInfo>& sensors) {
    return static_cast<std::uint32_t>(std::count_if(
        sensors.begin(), sensors.end(),
        [](const model::SensorInfo& s) { return s.sensorType == SensorType::temperature; }));
}

void log_discovery_report(const std::vector<model::SensorInfo>& sensors) {
    const auto temperatures = temperature_count(sensors);
    base::log_line("[SENSORS] Discovery: " + std::to_string(sensors.size()) + " total sensors, " +
                   std::to_string(temperatures) + " temperature sensors");
    for (const auto& sensor : sensors) {
        if (sensor.sensorType != SensorType::temperature) continue;
        base::log_line("[SENSORS]   TEMP [Temperature] [" + sensor.category + "] " + sensor.name +
                       "  (id=" + sensor.id + ")");
    }
    if (temperatures == 0) {
        base::log_line("[SENSORS] WARNING: No temperature sensors found in discovery!");
        base::log_line("[SENSORS] This may indicate a permissions issue (run as Administrator)");
        base::log_line("[SENSORS] or an unsupported CPU model.");
    }
}

}  // namespace

model::SensorType map_sensor_type(std::string_view text) {
    if (const auto type = protocol::find_sensor_type(text)) return *type;
    base::log_line("[SENSORS] Unknown sensor type '" + std::string(text) +
                   "', defaulting to Level");
    return SensorType::level;
}

void MessageInterpreter::apply_discovery(const protocol::BridgeMessage& discovery) {
    // Elevation changes only when the message carries the flag; a discovery without it keeps the
    // previous value.
    if (discovery.isElevated) {
        elevated_ = *discovery.isElevated;
        base::log_line(std::string("[SENSORS] Bridge elevated (Administrator): ") +
                       (elevated_ ? "true" : "false"));
    }
    if (discovery.sensors) {
        std::vector<model::SensorInfo> sensors;
        sensors.reserve(discovery.sensors->size());
        // The role map is cleared only when a new sensor list arrives, so it stays in step with
        // sensors_. A discovery without sensors keeps both.
        cpu_sensors_.clear();
        for (const auto& sensor : *discovery.sensors) {
            sensors.push_back({sensor.id, sensor.name, sensor.category, "active",
                               map_sensor_type(sensor.sensorType),
                               model::SensorSource::libreHardwareMonitor, sensor.hardwareName});
            // The category match is exact and case-sensitive. A repeated id is still added to
            // sensors_, but only its first occurrence sets the role.
            if (sensor.category == "CPU" && !cpu_sensors_.contains(sensor.id)) {
                const auto name = common::lowercase_for_ascii_match(sensor.name);
                // "CPU Total" marks a total-load sensor and "CPU Package" a package-power sensor;
                // a name containing both words sets both flags.
                cpu_sensors_.emplace(
                    sensor.id, CpuSensorRole{contains(name, "total"), contains(name, "package")});
            }
        }
        sensors_ = std::move(sensors);
        log_discovery_report(sensors_);
    }
    if (discovery.hardware) {
        hardware_list_.clear();
        for (const auto& hardware : *discovery.hardware) {
            hardware_list_.push_back(hardware.name + " (" + hardware.hardwareType + ")");
        }
    }
}

ReadingsBatch MessageInterpreter::interpret_readings(
    const std::vector<protocol::BridgeReading>& readings) const {
    // One clock read serves the whole batch, so every reading shares the same timestamp whatever
    // the bridge sent.
    const std::uint64_t batch_time = common::unix_millis_now();
    ReadingsBatch batch;
    batch.readings.reserve(readings.size());
    std::optional<double> total_load;
    double core_load_sum = 0.0;
    std::size_t core_load_count = 0;
    std::optional<double> package_power;

    for (const auto& reading : readings) {
        const auto type = map_sensor_type(reading.sensorType);
        batch.readings.push_back({reading.sensorId, reading.value, batch_time,
                                  model::Confidence::high,
                                  model::SensorSource::libreHardwareMonitor});
        const auto cpu_sensor = cpu_sensors_.find(reading.sensorId);
        // A reading whose id was not a CPU sensor in the last discovery goes only into readings
        // and never into the metrics.
        if (cpu_sensor == cpu_sensors_.end()) continue;
        const CpuSensorRole role = cpu_sensor->second;
        // Every CPU load sensor, total or not, gets its own usage entry; only the non-total ones
        // feed the average. When several total sensors report, the last one in the batch wins.
        if (type == SensorType::load) {
            batch.metrics.usage[reading.sensorId] = reading.value;
            if (role.total_load) {
                total_load = reading.value;
            } else {
                core_load_sum += reading.value;
                ++core_load_count;
            }
        } else if (type == SensorType::clock) {
            batch.metrics.clockSpeeds[reading.sensorId] = reading.value;
        } else if (type == SensorType::power && role.package_power) {
            package_power = reading.value;
        }
    }

    // A total sensor wins over the per-core average; without per-core loads there is no
    // "cpu-total" at all, the total sensor's own entry already carries it.
    if (!batch.metrics.usage.contains("cpu-total") && core_load_count > 0) {
        batch.metrics.usage["cpu-total"] =
            total_load.value_or(core_load_sum / static_cast<double>(core_load_count));
    }
    // With no package reading, power is reported as 0 and powerAvailable is false. A genuine 0 W
    // reading can still be told apart.
    batch.metrics.packagePower = package_power.value_or(0.0);
    batch.metrics.powerAvailable = package_power.has_value();
    return batch;
}

void MessageInterpreter::describe(model::BridgeDiagnostics& diagnostics,
                                  const std::unordered_set<std::string>* reported_ids) const {
    diagnostics.bridgeElevated = elevated_;
    diagnostics.sensorCount = static_cast<std::uint32_t>(sensors_.size());
    for (const auto& sensor : sensors_) {
        diagnostics.rawSensorNames.push_back(sensor.name);
        // A null reported_ids lists nothing as ignored, while an empty set lists every discovered
        // sensor.
        if (reported_ids && !reported_ids->contains(sensor.id)) {
            diagnostics.ignoredSensorNames.push_back("[" + sensor.category + "] " + sensor.name +
                                                     " (" + sensor.id + ")");
        }
    }
    diagnostics.hardwareList = hardware_list_;
    diagnostics.rawSensorCount = diagnostics.sensorCount;
    diagnostics.parsedTemperatureCount = temperature_count(sensors_);
}

}  // namespace calidra::bridge
