#include "monitor/messages.hpp"

#include "protocol/message_writer.hpp"

namespace calidra::sensor_bridge {
namespace {

protocol::BridgeMessage stamped(std::string type, const MessageStamp& stamp) {
    protocol::BridgeMessage message;
    message.type = std::move(type);
    message.pid = stamp.pid;
    message.timestamp = stamp.timestamp;
    return message;
}

protocol::BridgeSensorInfo wire_sensor(const SensorEntry& sensor, const HardwareEntry& hardware) {
    protocol::BridgeSensorInfo wire;
    wire.id = sensor.id;
    wire.name = sensor.name;
    wire.sensorType = protocol::sensor_type_name(sensor.type);
    wire.identifier = hardware.identifier + "/" + sensor.id;
    wire.parent = hardware.identifier;
    wire.hardwareName = hardware.name;
    wire.hardwareType = hardware_type_name(hardware.category);
    wire.category = category_name(hardware.category);
    return wire;
}

protocol::BridgeHardwareInfo wire_hardware(const HardwareEntry& hardware) {
    protocol::BridgeHardwareInfo wire;
    wire.identifier = hardware.identifier;
    wire.name = hardware.name;
    wire.hardwareType = hardware_type_name(hardware.category);
    return wire;
}

}  // namespace

void append_heartbeat(std::string& out, const MessageStamp& stamp) {
    protocol::append_message_line(out, stamped("heartbeat", stamp));
}

void append_discovery(std::string& out, const Catalog& catalog, bool elevated,
                      const MessageStamp& stamp) {
    auto message = stamped("discovery", stamp);
    auto& sensors = message.sensors.emplace();
    sensors.reserve(catalog.sensors().size());
    for (const auto& sensor : catalog.sensors())
        sensors.push_back(wire_sensor(sensor, catalog.hardware()[sensor.hardware]));
    auto& hardware = message.hardware.emplace();
    for (std::size_t i = 0; i < catalog.hardware().size(); ++i) {
        if (catalog.has_sensors(i)) hardware.push_back(wire_hardware(catalog.hardware()[i]));
    }
    message.isElevated = elevated;
    protocol::append_message_line(out, message);
}

void append_readings(std::string& out, const Catalog& catalog, const ReadingBatch& batch,
                     const MessageStamp& stamp) {
    auto message = stamped("readings", stamp);
    auto& readings = message.readings.emplace();
    readings.reserve(batch.readings().size());
    for (const auto& reading : batch.readings()) {
        const auto& sensor = catalog.sensors()[reading.sensor];
        readings.push_back(
            {sensor.id, reading.value, std::string(protocol::sensor_type_name(sensor.type))});
    }
    protocol::append_message_line(out, message);
}

void append_error(std::string& out, std::string_view error, const MessageStamp& stamp) {
    auto message = stamped("error", stamp);
    message.error = std::string(error);
    protocol::append_message_line(out, message);
}

}  // namespace calidra::sensor_bridge
