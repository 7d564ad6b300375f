#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "protocol/wire_records.hpp"

namespace calidra::protocol {

struct DecodeFailure {
    // The reader's description, ending with " at line {line} column {column}".
    std::string description;
};

// Decodes exactly one JSON object into a BridgeMessage. Keys are case-sensitive, unknown
// keys are skipped whatever their value, a field given twice or a required field missing
// fails, optional fields treat null as absent, and unsigned fields take only plain
// non-negative integers in range.
std::variant<BridgeMessage, DecodeFailure> decode_bridge_message(std::string_view json);

}  // namespace calidra::protocol
