#include "bridge/bridge_connection.hpp"

#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "bridge/bridge_reader.hpp"
#include "common/clock.hpp"
#include "platform/heap.hpp"

namespace calidra::bridge {

namespace {

// A burst of lines this large, once taken, has left the heap holding that much free memory.
constexpr std::size_t kBurstWorthReleasing = 8 * 1024 * 1024;

}  // namespace

BridgeConnection::BridgeConnection(std::string bridge_path, LineReceiver lines,
                                   platform::TcpStream stream, base::Timings timings,
                                   TrafficLogPolicy log_policy)
    : bridge_path_(std::move(bridge_path)),
      lines_(std::move(lines)),
      stream_(std::move(stream)),
      timings_(timings),
      traffic_(log_policy) {}

BridgeConnection::~BridgeConnection() {
    close();
}

std::optional<protocol::BridgeMessage> BridgeConnection::receive(
    std::chrono::milliseconds timeout) {
    // By now the caller is done with the burst's last message as well.
    if (release_due_) {
        platform::release_free_heap_memory();
        release_due_ = false;
    }
    auto received = lines_.receive(timeout);
    switch (received.status) {
        case LineReceiver::Status::timed_out:
            traffic_.pass_time();
            return std::nullopt;
        case LineReceiver::Status::disconnected:
            base::log_line("[BRIDGE_ERR] TCP receiver channel disconnected.");
            connected_ = false;
            return std::nullopt;
        case LineReceiver::Status::line:
            break;
    }
    const auto& line = received.line;
    traffic_.received(line.wire_bytes);
    std::optional<protocol::BridgeMessage> message;
    if (line.overlong) {
        count_undecodable_line(decoding_, traffic_,
                               "line of " + std::to_string(line.wire_bytes) +
                                   " bytes is longer than the limit of " +
                                   std::to_string(kBridgeLineCap) + " bytes");
    } else {
        message = decode_bridge_line(decoding_, traffic_, line.text);
    }
    note_burst(line.wire_bytes, received.drained);
    return message;
}

void BridgeConnection::note_burst(std::size_t wire_bytes, bool drained) {
    burst_bytes_ += wire_bytes;
    if (!drained) return;
    release_due_ = burst_bytes_ >= kBurstWorthReleasing;
    burst_bytes_ = 0;
}

model::BridgeDiagnostics BridgeConnection::diagnostics() const {
    model::BridgeDiagnostics diagnostics;
    diagnostics.bridgeRunning = true;
    diagnostics.bridgeConnected = connected_;
    diagnostics.bridgeFailed = false;
    diagnostics.bridgePath = bridge_path_;
    diagnostics.lastRefresh = common::unix_millis_now();
    diagnostics.errorLog = decoding_.error_log;
    diagnostics.bridgePid = decoding_.bridge_pid;
    diagnostics.lastPayloadTimestamp = decoding_.last_payload_timestamp;
    diagnostics.jsonParseErrors = decoding_.json_parse_errors;
    return diagnostics;
}

void BridgeConnection::close() {
    if (closed_) return;
    closed_ = true;
    try {
        stream_.write_all("quit\n");
    } catch (const std::system_error&) {
        // A bridge that has already gone needs no telling.
    }
    connected_ = false;
    std::this_thread::sleep_for(timings_.close_pause);
    stream_.shutdown_both();
    // Dropping the receiving end makes the reader's next send fail, should it still have
    // lines to deliver; the reader itself is never joined.
    lines_.close();
    stream_ = platform::TcpStream();
}

}  // namespace calidra::bridge
