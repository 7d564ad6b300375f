// libFuzzer target: any bytes at all must decode or fail cleanly, with the bookkeeping of a
// failed line always complete, and a decoded message must survive being written again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/log.hpp"
#include "bridge/line_decoder.hpp"
#include "protocol/line_framing.hpp"
#include "protocol/message_decoder.hpp"
#include "protocol/message_writer.hpp"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// What the writer makes of a decoded message decodes to that message again. A number too
// large for a double decodes as infinity, which the writer leaves out, so those are spared.
void require_round_trip(const calidra::protocol::BridgeMessage& message) {
    using namespace calidra::protocol;
    if (message.readings && !std::ranges::all_of(*message.readings, [](const auto& reading) {
            return std::isfinite(reading.value);
        }))
        return;
    std::string line;
    append_message_line(line, message);
    line.pop_back();
    const auto again = decode_bridge_message(line);
    require(std::holds_alternative<BridgeMessage>(again) &&
            std::get<BridgeMessage>(again) == message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace calidra::bridge;
    using calidra::protocol::strip_bridge_line;
    // Every decoded or failed line is logged; keep the fuzzer's output readable.
    const calidra::base::ScopedLogCapture quiet;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    LineDecodingState state;
    TrafficLog log;
    const auto message = decode_bridge_line(state, log, line);
    if (message) {
        require(state.json_parse_errors == 0 && state.error_log.empty());
        require(state.last_payload_timestamp.has_value());
        require(state.bridge_pid == message->pid);
        require_round_trip(*message);
    } else if (strip_bridge_line(line).empty()) {
        require(state.json_parse_errors == 0 && state.error_log.empty());
    } else {
        require(state.json_parse_errors == 1);
        require(state.error_log.starts_with("JSON parse error: ") &&
                state.error_log.ends_with("\n"));
        require(state.error_log.find(" at line ") != std::string::npos);
    }
    return 0;
}
