// What owning a socket handle means is the same on every platform; only closing it differs.
#include "platform/loopback_sockets.hpp"

#include <utility>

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

LoopbackListener::~LoopbackListener() {
    close_native_socket(handle_);
}

}  // namespace calidra::platform
