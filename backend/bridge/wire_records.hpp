#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The messages the sensor bridge sends, one JSON object per line. Member names match the
// JSON keys exactly because the keys are case-sensitive. Keys the bridge must send but the
// back end never uses (a sensor's "identifier", "parent" and "hardwareType", a device's
// "identifier", a reading's "min" and "max", a message's "sensorCount") are checked like
// the others, then dropped rather than kept.
namespace calidra::bridge {

struct BridgeSensorInfo {
    std::string id;
    std::string name;
    std::string sensorType;
    std::string hardwareName;
    std::string category;

    bool operator==(const BridgeSensorInfo&) const = default;
};

struct BridgeReading {
    std::string sensorId;
    double value = 0.0;
    std::string sensorType;

    bool operator==(const BridgeReading&) const = default;
};

struct BridgeHardwareInfo {
    std::string name;
    std::string hardwareType;

    bool operator==(const BridgeHardwareInfo&) const = default;
};

struct BridgeMessage {
    std::string type;
    std::optional<std::vector<BridgeSensorInfo>> sensors;
    std::optional<std::vector<BridgeHardwareInfo>> hardware;
    std::optional<std::vector<BridgeReading>> readings;
    std::optional<std::uint64_t> timestamp;
    std::optional<std::string> error;
    std::optional<bool> isElevated;
    std::optional<std::uint32_t> pid;

    bool operator==(const BridgeMessage&) const = default;
};

}  // namespace calidra::bridge
