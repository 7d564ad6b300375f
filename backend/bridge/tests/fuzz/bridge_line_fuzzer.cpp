// libFuzzer target: any bytes at all must decode or fail cleanly, with the bookkeeping of a
// failed line always complete.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/log.hpp"
#include "bridge/line_decoder.hpp"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace calidra::bridge;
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
