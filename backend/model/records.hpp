#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/sensor_types.hpp"

// The records the back end publishes to the page. Member names match their JSON keys
// because they cross that boundary unchanged.
namespace calidra::model {

struct SensorInfo {
    std::string id;
    std::string name;
    std::string category;
    std::string status;
    SensorType sensorType = SensorType::temperature;
    SensorSource source = SensorSource::libreHardwareMonitor;
    std::string hardwareName;

    bool operator==(const SensorInfo&) const = default;
};

struct SensorReading {
    std::string sensorId;
    // The value of every sensor type travels under this name; NaN or infinity encode as null.
    double temperature = 0.0;
    std::uint64_t timestamp = 0;
    Confidence confidence = Confidence::high;
    SensorSource source = SensorSource::libreHardwareMonitor;

    bool operator==(const SensorReading&) const = default;
};

struct CpuMetrics {
    std::unordered_map<std::string, double> clockSpeeds;
    std::unordered_map<std::string, double> usage;
    double packagePower = 0.0;
    bool powerAvailable = false;

    bool operator==(const CpuMetrics&) const = default;
};

struct BridgeDiagnostics {
    bool bridgeRunning = false;
    bool bridgeConnected = false;
    bool bridgeElevated = false;
    bool bridgeFailed = false;
    std::string bridgePath;
    std::uint32_t sensorCount = 0;
    std::uint64_t lastRefresh = 0;
    std::vector<std::string> rawSensorNames;
    std::vector<std::string> hardwareList;
    std::string errorLog;
    std::uint32_t rawSensorCount = 0;
    std::uint32_t parsedTemperatureCount = 0;
    std::vector<std::string> ignoredSensorNames;
    std::optional<std::uint32_t> bridgePid;
    std::optional<std::uint64_t> lastPayloadTimestamp;
    std::uint32_t jsonParseErrors = 0;
    BridgeState bridgeState = BridgeState::starting;

    bool operator==(const BridgeDiagnostics&) const = default;
};

}  // namespace calidra::model
