/*
 * Maps SensorType values to their wire names and back. The name table is indexed by the enum's
 * ordinal, so its order must follow the enum. Lookup lower-cases the input with the shared helper,
 * then compares it against each name lower-cased in ASCII and returns the first match.
 */
#include "protocol/sensor_types.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "common/ascii_case_folding.hpp"

namespace calidra::protocol {
namespace {

constexpr std::array<std::string_view, 11> kSensorTypeNames{
    "temperature", "fan",  "power",     "clock",  "load",  "voltage",
    "throughput",  "data", "smallData", "factor", "level",
};

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view sensor_type_name(SensorType type) {
    return kSensorTypeNames[static_cast<std::size_t>(type)];
}

std::optional<SensorType> find_sensor_type(std::string_view text) {
    const std::string lower = common::lowercase_for_ascii_match(text);
    for (std::size_t i = 0; i < kSensorTypeNames.size(); ++i) {
        // The ASCII projection applies only to the table's name, so "smallData" is compared as
        // "smalldata" against the already lower-cased input; a name with capitals could otherwise
        // never match.
        if (std::ranges::equal(kSensorTypeNames[i], lower, {}, ascii_lower))
            return static_cast<SensorType>(i);
    }
    return std::nullopt;
}

}  // namespace calidra::protocol
