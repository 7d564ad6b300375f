#pragma once

#include <string>
#include <vector>

#include "model/records.hpp"

// JSON encoding of the published records: keys in declared order and always present.
namespace calidra::model {

void append_json(std::string& out, const SensorInfo& sensor);
void append_json(std::string& out, const SensorReading& reading);
void append_json(std::string& out, const CpuMetrics& metrics);
void append_json(std::string& out, const BridgeDiagnostics& diagnostics);

template <typename Record>
void append_json(std::string& out, const std::vector<Record>& records) {
    out += '[';
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i != 0) out += ',';
        append_json(out, records[i]);
    }
    out += ']';
}

template <typename Value>
std::string to_json(const Value& value) {
    std::string out;
    append_json(out, value);
    return out;
}

}  // namespace calidra::model
