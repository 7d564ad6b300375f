// What the loopback sockets are alike in on every platform: owning a handle, of which only
// closing differs, and reading both ends of a connection.
#include "platform/loopback_sockets.hpp"

#include <system_error>
#include <utility>

#include "platform/loopback_addressing.hpp"
#include "platform/native_socket.hpp"

namespace calidra::platform {

TcpStream::TcpStream(TcpStream&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoSocket)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        close_native_socket(handle_);
        handle_ = std::exchange(other.handle_, kNoSocket);
    }
    return *this;
}

TcpStream::~TcpStream() {
    close_native_socket(handle_);
}

Ipv4Endpoint TcpStream::local_endpoint() const {
    return ipv4_endpoint(handle_, false);
}

Ipv4Endpoint TcpStream::peer_endpoint() const {
    return ipv4_endpoint(handle_, true);
}

LoopbackListener::~LoopbackListener() {
    close_native_socket(handle_);
}

std::uint16_t LoopbackListener::port() const {
    return ipv4_endpoint(handle_, false).port;
}

std::optional<ConnectionEnds> connection_ends(const TcpStream& connection) {
    try {
        return ConnectionEnds{connection.local_endpoint(), connection.peer_endpoint()};
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace calidra::platform
