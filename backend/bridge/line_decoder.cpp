/*
 * Turns one received bridge line into an optional decoded message and keeps the connection's
 * decoding state up to date. The line is stripped first, and text that comes out empty is dropped
 * without touching state or log. A failed decode goes through count_undecodable_line. A decoded
 * message is logged with its type, pid and array sizes before its pid and timestamp are stored.
 * Callers pass the same connection's state and traffic log to both functions.
 */
#include "bridge/line_decoder.hpp"

#include <variant>

#include "common/clock.hpp"
#include "protocol/line_framing.hpp"
#include "protocol/message_decoder.hpp"

namespace calidra::bridge {
namespace {

constexpr std::size_t kErrorLogCap = 4096;

std::string describe_count(const auto& array) {
    // An absent array prints "None" and a present one prints its size, so three sensors give
    // "Some(3)" and an empty array gives "Some(0)". The parsed log line can therefore tell a
    // missing field from an empty one.
    return array ? "Some(" + std::to_string(array->size()) + ")" : "None";
}

}  // namespace

void count_undecodable_line(LineDecodingState& state, TrafficLog& log,
                            const std::string& description) {
    log.failed("[BRIDGE_PARSE_FAIL] JSON deserialization failed: " + description);
    ++state.json_parse_errors;
    // The entry that crosses the cap stays whole; nothing is added after it.
    if (state.error_log.size() < kErrorLogCap) {
        state.error_log += "JSON parse error: " + description + '\n';
    }
}

std::optional<protocol::BridgeMessage> decode_bridge_line(LineDecodingState& state, TrafficLog& log,
                                                          std::string_view line) {
    const std::string_view text = protocol::strip_bridge_line(line);
    if (text.empty()) return std::nullopt;

    auto decoded = protocol::decode_bridge_message(text);
    // Returning early on the failure alternative is what lets the std::get below take the message
    // without checking again.
    if (auto* failure = std::get_if<protocol::DecodeFailure>(&decoded)) {
        count_undecodable_line(state, log, failure->description);
        return std::nullopt;
    }

    auto& message = std::get<protocol::BridgeMessage>(decoded);
    const std::string pid = message.pid ? "Some(" + std::to_string(*message.pid) + ")" : "None";
    log.parsed("[BRIDGE_PARSED] JSON parsed successfully. Type=" + message.type + ", PID=" + pid +
               ", Sensors=" + describe_count(message.sensors) +
               ", Readings=" + describe_count(message.readings));
    // Plain assignment of the optional, so a decoded message without a pid clears a pid seen
    // earlier.
    state.bridge_pid = message.pid;
    // A message without its own timestamp is stamped with the local time at which it was decoded.
    state.last_payload_timestamp =
        message.timestamp ? *message.timestamp : common::unix_millis_now();
    return std::move(message);
}

}  // namespace calidra::bridge
