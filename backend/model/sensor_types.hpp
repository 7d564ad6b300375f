#pragma once

#include <string_view>

#include "protocol/sensor_types.hpp"

namespace calidra::model {

// The sensor bridges' names for the kinds of quantity are the page's too: one table, in the
// protocol both programs speak.
using protocol::SensorType;

// The ordinals are part of the record contract with the page; keep the order.
enum class SensorSource {
    libreHardwareMonitor,
    openHardwareMonitor,
    acpiThermalZone,
    sysinfo,
    unavailable,
};

enum class Confidence {
    high,
    medium,
    none,
};

// What the back end's sensor source is doing, for the page's connection indicator and
// its Retry: starting (until the first start settles), running (a bridge delivers),
// restarting (a lost bridge is being relaunched), fallback (CPU-only sampling), stopped
// (the bridge failed during its hardware scan; nothing runs until a retry).
enum class BridgeState {
    starting,
    running,
    restarting,
    fallback,
    stopped,
};

std::string_view json_name(SensorType type);
std::string_view json_name(SensorSource source);
std::string_view json_name(Confidence confidence);
std::string_view json_name(BridgeState state);

}  // namespace calidra::model
