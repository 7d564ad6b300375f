#pragma once

#include <string_view>

namespace calidra::model {

// The ordinals are part of the record contract with the page; keep the order.
enum class SensorType {
    temperature,
    fan,
    power,
    clock,
    load,
    voltage,
    throughput,
    data,
    smallData,
    factor,
    level,
};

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

std::string_view json_name(SensorType type);
std::string_view json_name(SensorSource source);
std::string_view json_name(Confidence confidence);

}  // namespace calidra::model
