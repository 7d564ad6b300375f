#include "model/sensor_types.hpp"

#include <array>
#include <cstddef>

namespace calidra::model {
namespace {

constexpr std::array<std::string_view, 5> kSourceNames{
    "libreHardwareMonitor", "openHardwareMonitor", "acpiThermalZone", "sysinfo", "unavailable",
};
constexpr std::array<std::string_view, 3> kConfidenceNames{"high", "medium", "none"};
constexpr std::array<std::string_view, 5> kBridgeStateNames{"starting", "running", "restarting",
                                                            "fallback", "stopped"};

}  // namespace

std::string_view json_name(SensorType type) {
    return protocol::sensor_type_name(type);
}
std::string_view json_name(SensorSource source) {
    return kSourceNames[static_cast<std::size_t>(source)];
}
std::string_view json_name(Confidence confidence) {
    return kConfidenceNames[static_cast<std::size_t>(confidence)];
}
std::string_view json_name(BridgeState state) {
    return kBridgeStateNames[static_cast<std::size_t>(state)];
}

}  // namespace calidra::model
