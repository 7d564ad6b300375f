#include "bridge/bridge_connection.hpp"

#include <system_error>
#include <thread>

#include "core/log.hpp"

namespace calidra::bridge {

BridgeConnection::BridgeConnection(std::string bridge_path, LineReceiver lines,
                                   platform::TcpStream stream, core::Timings timings)
    : bridge_path_(std::move(bridge_path)),
      lines_(std::move(lines)),
      stream_(std::move(stream)),
      timings_(timings) {}

BridgeConnection::~BridgeConnection() {
    close();
}

std::optional<BridgeMessage> BridgeConnection::receive(std::chrono::milliseconds timeout) {
    auto received = lines_.receive(timeout);
    switch (received.status) {
        case LineReceiver::Status::timed_out:
            return std::nullopt;
        case LineReceiver::Status::disconnected:
            core::log_line("[BRIDGE_ERR] TCP receiver channel disconnected.");
            connected_ = false;
            return std::nullopt;
        case LineReceiver::Status::line:
            break;
    }
    return decode_bridge_line(decoding_, received.line);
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
