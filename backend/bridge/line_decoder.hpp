#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/traffic_log.hpp"
#include "protocol/wire_records.hpp"

namespace calidra::bridge {

// What a connection learns from decoding its lines; fresh for every connection.
struct LineDecodingState {
    std::uint32_t json_parse_errors = 0;
    // One "JSON parse error: ..." entry per failed line until it passes 4096 bytes.
    std::string error_log;
    std::optional<std::uint32_t> bridge_pid;
    std::optional<std::uint64_t> last_payload_timestamp;
};

// Decodes one received line (line ending removed, valid UTF-8). A blank line yields nothing
// and changes nothing; a line that fails to decode is counted, logged and added to the
// error log; a decoded message updates the pid and payload time.
std::optional<protocol::BridgeMessage> decode_bridge_line(LineDecodingState& state, TrafficLog& log,
                                                          std::string_view line);

// Counts, logs and records a line that could not be decoded, for the reason given.
void count_undecodable_line(LineDecodingState& state, TrafficLog& log,
                            const std::string& description);

}  // namespace calidra::bridge
