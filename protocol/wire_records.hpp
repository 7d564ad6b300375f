#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The messages a sensor bridge sends, one JSON object per line: what the bridge writes and
// the monitor decodes. Member names match the JSON keys exactly because the keys are
// case-sensitive. The keys the monitor does not use but a bridge writes come last, so
// records built from the used ones alone stay short. A reading's "min" and "max" and a
// message's "sensorCount" are checked like the others, then dropped: no bridge of ours
// writes them and nothing reads them.
namespace calidra::protocol {

struct BridgeSensorInfo {
    std::string id;
    std::string name;
    std::string sensorType;
    std::string hardwareName;
    std::string category;
    std::string identifier{};
    std::string parent{};
    // Empty when the key is absent.
    std::string hardwareType{};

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
    std::string identifier{};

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

}  // namespace calidra::protocol
