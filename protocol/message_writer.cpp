/*
 * Serialises a BridgeMessage into one JSON line for the monitor, using the shared JSON text
 * helpers. append_message_line writes the top-level keys and hands each present list to
 * append_list with a per-element writer and a filter. The filter lets readings with non-finite
 * values be dropped without breaking the comma placement. Absent optionals produce no key at all,
 * while present but empty lists and strings are still written.
 */
#include "protocol/message_writer.hpp"

#include <cmath>
#include <string_view>

#include "common/json_text.hpp"

namespace calidra::protocol {
namespace {

using common::append_json_bool;
using common::append_json_key;
using common::append_json_number;
using common::append_json_string;
using common::append_json_unsigned;

// `first` marks the key written right after an opening brace; every other key in an object is
// written with first = false.
void append_string_field(std::string& out, std::string_view key, std::string_view value,
                         bool first = false) {
    append_json_key(out, key, first);
    append_json_string(out, value);
}

void append_sensor(std::string& out, const BridgeSensorInfo& sensor) {
    out += '{';
    append_string_field(out, "id", sensor.id, true);
    append_string_field(out, "name", sensor.name);
    append_string_field(out, "sensorType", sensor.sensorType);
    append_string_field(out, "identifier", sensor.identifier);
    append_string_field(out, "parent", sensor.parent);
    append_string_field(out, "hardwareName", sensor.hardwareName);
    append_string_field(out, "hardwareType", sensor.hardwareType);
    append_string_field(out, "category", sensor.category);
    out += '}';
}

void append_hardware(std::string& out, const BridgeHardwareInfo& hardware) {
    out += '{';
    append_string_field(out, "identifier", hardware.identifier, true);
    append_string_field(out, "name", hardware.name);
    append_string_field(out, "hardwareType", hardware.hardwareType);
    out += '}';
}

void append_reading(std::string& out, const BridgeReading& reading) {
    out += '{';
    append_string_field(out, "sensorId", reading.sensorId, true);
    append_json_key(out, "value");
    append_json_number(out, reading.value);
    append_string_field(out, "sensorType", reading.sensorType);
    out += '}';
}

// JSON has no NaN or infinity.
bool has_finite_value(const BridgeReading& reading) {
    return std::isfinite(reading.value);
}

// This filter keeps every element, for lists whose elements JSON can always carry.
constexpr auto kEveryOne = [](const auto&) { return true; };

template <typename Element, typename Keep>
void append_list(std::string& out, std::string_view key,
                 const std::optional<std::vector<Element>>& list,
                 void (*append_element)(std::string&, const Element&), Keep keep) {
    // Only an absent list omits its key. An empty one is written as `[]` so the decoder gives back
    // a present empty vector.
    if (!list) return;
    append_json_key(out, key);
    out += '[';
    bool first = true;
    for (const auto& element : *list) {
        // The comma depends on `first` rather than the element's position, so filtered elements
        // leave no stray separators. For readings [NaN, 30.5, -inf] only the one object for 30.5
        // is written, with no commas.
        if (!keep(element)) continue;
        if (!first) out += ',';
        first = false;
        append_element(out, element);
    }
    out += ']';
}

}  // namespace

void append_message_line(std::string& out, const BridgeMessage& message) {
    out += '{';
    append_string_field(out, "type", message.type, true);
    append_list(out, "sensors", message.sensors, append_sensor, kEveryOne);
    append_list(out, "hardware", message.hardware, append_hardware, kEveryOne);
    // These are the only elements filtered, because a non-finite double has no JSON number form.
    append_list(out, "readings", message.readings, append_reading, has_finite_value);
    if (message.error) append_string_field(out, "error", *message.error);
    if (message.isElevated) {
        append_json_key(out, "isElevated");
        append_json_bool(out, *message.isElevated);
    }
    if (message.pid) {
        append_json_key(out, "pid");
        append_json_unsigned(out, *message.pid);
    }
    if (message.timestamp) {
        append_json_key(out, "timestamp");
        append_json_unsigned(out, *message.timestamp);
    }
    // The newline ends the message's single line; nothing else written here adds a raw line feed.
    out += "}\n";
}

}  // namespace calidra::protocol
