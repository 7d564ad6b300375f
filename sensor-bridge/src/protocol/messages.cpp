#include "protocol/messages.hpp"

#include "model/json_text.hpp"

namespace calidra::sensor_bridge {
namespace {

using model::append_json_bool;
using model::append_json_number;
using model::append_json_string;
using model::append_json_unsigned;

void open_message(std::string& out, std::string_view type) {
    out += "{\"type\":";
    append_json_string(out, type);
}

void close_message(std::string& out, const MessageStamp& stamp) {
    out += ",\"pid\":";
    append_json_unsigned(out, stamp.pid);
    out += ",\"timestamp\":";
    append_json_unsigned(out, stamp.timestamp);
    out += "}\n";
}

void append_key_string(std::string& out, std::string_view key, std::string_view value) {
    out += '"';
    out += key;
    out += "\":";
    append_json_string(out, value);
}

void append_sensor(std::string& out, const SensorEntry& sensor, const HardwareEntry& hardware) {
    out += '{';
    append_key_string(out, "id", sensor.id);
    out += ',';
    append_key_string(out, "name", sensor.name);
    out += ',';
    append_key_string(out, "sensorType", model::json_name(sensor.type));
    out += ',';
    append_key_string(out, "identifier", hardware.identifier + "/" + sensor.id);
    out += ',';
    append_key_string(out, "parent", hardware.identifier);
    out += ',';
    append_key_string(out, "hardwareName", hardware.name);
    out += ',';
    append_key_string(out, "hardwareType", hardware_type_name(hardware.category));
    out += ',';
    append_key_string(out, "category", category_name(hardware.category));
    out += '}';
}

void append_hardware(std::string& out, const HardwareEntry& hardware) {
    out += '{';
    append_key_string(out, "identifier", hardware.identifier);
    out += ',';
    append_key_string(out, "name", hardware.name);
    out += ',';
    append_key_string(out, "hardwareType", hardware_type_name(hardware.category));
    out += '}';
}

}  // namespace

void append_heartbeat(std::string& out, const MessageStamp& stamp) {
    open_message(out, "heartbeat");
    close_message(out, stamp);
}

void append_discovery(std::string& out, const Catalog& catalog, bool elevated,
                      const MessageStamp& stamp) {
    open_message(out, "discovery");
    out += ",\"sensors\":[";
    const auto& sensors = catalog.sensors();
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        if (i > 0) out += ',';
        append_sensor(out, sensors[i], catalog.hardware()[sensors[i].hardware]);
    }
    out += "],\"hardware\":[";
    bool first = true;
    for (std::size_t i = 0; i < catalog.hardware().size(); ++i) {
        if (!catalog.has_sensors(i)) continue;
        if (!first) out += ',';
        first = false;
        append_hardware(out, catalog.hardware()[i]);
    }
    out += "],\"isElevated\":";
    append_json_bool(out, elevated);
    close_message(out, stamp);
}

void append_readings(std::string& out, const Catalog& catalog, const ReadingBatch& batch,
                     const MessageStamp& stamp) {
    open_message(out, "readings");
    out += ",\"readings\":[";
    bool first = true;
    for (const auto& reading : batch.readings()) {
        if (!first) out += ',';
        first = false;
        const auto& sensor = catalog.sensors()[reading.sensor];
        out += '{';
        append_key_string(out, "sensorId", sensor.id);
        out += ",\"value\":";
        append_json_number(out, reading.value);
        out += ',';
        append_key_string(out, "sensorType", model::json_name(sensor.type));
        out += '}';
    }
    out += ']';
    close_message(out, stamp);
}

void append_error(std::string& out, std::string_view error, const MessageStamp& stamp) {
    open_message(out, "error");
    out += ',';
    append_key_string(out, "error", error);
    close_message(out, stamp);
}

}  // namespace calidra::sensor_bridge
