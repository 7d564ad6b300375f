#pragma once

#include <optional>
#include <string_view>

namespace calidra::protocol {

// The kind of quantity a sensor measures. Bridges send these names, the monitor matches
// them and publishes the same names to the page, whose records carry the ordinal order
// too: keep the order.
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

// "temperature", "fan", ..., "smallData", "factor", "level".
std::string_view sensor_type_name(SensorType type);

// The type whose name `text` is in any letter case (full Unicode lower-casing, so the
// KELVIN SIGN matches "k"); nothing for a name no type has.
std::optional<SensorType> find_sensor_type(std::string_view text);

}  // namespace calidra::protocol
