#include "model/records_json.hpp"

#include "common/json_text.hpp"

namespace calidra::model {
namespace {

using common::append_json_bool;
using common::append_json_key;
using common::append_json_number;
using common::append_json_string;
using common::append_json_unsigned;

void append_enum(std::string& out, std::string_view name) {
    out += '"';
    out += name;
    out += '"';
}

void append_json_string_list(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) out += ',';
        append_json_string(out, texts[i]);
    }
    out += ']';
}

void append_json_number_map(std::string& out,
                            const std::unordered_map<std::string, double>& values) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, key);
        out += ':';
        append_json_number(out, value);
    }
    out += '}';
}

template <typename Unsigned>
void append_optional_unsigned(std::string& out, const std::optional<Unsigned>& value) {
    if (value) {
        append_json_unsigned(out, *value);
    } else {
        out += "null";
    }
}

}  // namespace

void append_json(std::string& out, const SensorInfo& sensor) {
    out += '{';
    append_json_key(out, "id", true);
    append_json_string(out, sensor.id);
    append_json_key(out, "name");
    append_json_string(out, sensor.name);
    append_json_key(out, "category");
    append_json_string(out, sensor.category);
    append_json_key(out, "status");
    append_json_string(out, sensor.status);
    append_json_key(out, "sensorType");
    append_enum(out, json_name(sensor.sensorType));
    append_json_key(out, "source");
    append_enum(out, json_name(sensor.source));
    append_json_key(out, "hardwareName");
    append_json_string(out, sensor.hardwareName);
    out += '}';
}

void append_json(std::string& out, const SensorReading& reading) {
    out += '{';
    append_json_key(out, "sensorId", true);
    append_json_string(out, reading.sensorId);
    append_json_key(out, "temperature");
    append_json_number(out, reading.temperature);
    append_json_key(out, "timestamp");
    append_json_unsigned(out, reading.timestamp);
    append_json_key(out, "confidence");
    append_enum(out, json_name(reading.confidence));
    append_json_key(out, "source");
    append_enum(out, json_name(reading.source));
    out += '}';
}

void append_json(std::string& out, const CpuMetrics& metrics) {
    out += '{';
    append_json_key(out, "clockSpeeds", true);
    append_json_number_map(out, metrics.clockSpeeds);
    append_json_key(out, "usage");
    append_json_number_map(out, metrics.usage);
    append_json_key(out, "packagePower");
    append_json_number(out, metrics.packagePower);
    append_json_key(out, "powerAvailable");
    append_json_bool(out, metrics.powerAvailable);
    out += '}';
}

void append_json(std::string& out, const BridgeDiagnostics& diagnostics) {
    out += '{';
    append_json_key(out, "bridgeRunning", true);
    append_json_bool(out, diagnostics.bridgeRunning);
    append_json_key(out, "bridgeConnected");
    append_json_bool(out, diagnostics.bridgeConnected);
    append_json_key(out, "bridgeElevated");
    append_json_bool(out, diagnostics.bridgeElevated);
    append_json_key(out, "bridgeFailed");
    append_json_bool(out, diagnostics.bridgeFailed);
    append_json_key(out, "bridgePath");
    append_json_string(out, diagnostics.bridgePath);
    append_json_key(out, "sensorCount");
    append_json_unsigned(out, diagnostics.sensorCount);
    append_json_key(out, "lastRefresh");
    append_json_unsigned(out, diagnostics.lastRefresh);
    append_json_key(out, "rawSensorNames");
    append_json_string_list(out, diagnostics.rawSensorNames);
    append_json_key(out, "hardwareList");
    append_json_string_list(out, diagnostics.hardwareList);
    append_json_key(out, "errorLog");
    append_json_string(out, diagnostics.errorLog);
    append_json_key(out, "rawSensorCount");
    append_json_unsigned(out, diagnostics.rawSensorCount);
    append_json_key(out, "parsedTemperatureCount");
    append_json_unsigned(out, diagnostics.parsedTemperatureCount);
    append_json_key(out, "ignoredSensorNames");
    append_json_string_list(out, diagnostics.ignoredSensorNames);
    append_json_key(out, "bridgePid");
    append_optional_unsigned(out, diagnostics.bridgePid);
    append_json_key(out, "lastPayloadTimestamp");
    append_optional_unsigned(out, diagnostics.lastPayloadTimestamp);
    append_json_key(out, "jsonParseErrors");
    append_json_unsigned(out, diagnostics.jsonParseErrors);
    append_json_key(out, "bridgeState");
    append_enum(out, json_name(diagnostics.bridgeState));
    out += '}';
}

}  // namespace calidra::model
