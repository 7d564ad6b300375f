#include <winsock2.h>

#include <algorithm>
#include <climits>
#include <system_error>

#include "platform/loopback_addressing.hpp"
#include "platform/loopback_sockets.hpp"
#include "platform/native_socket.hpp"
#include "platform/windows/winsock.hpp"

namespace calidra::platform {
namespace {

using windows::throw_last_socket_error;

SOCKET socket_of(NativeSocket handle) {
    return static_cast<SOCKET>(handle);
}

NativeSocket native(SOCKET socket) {
    return static_cast<NativeSocket>(socket);
}

// Not inheritable: a launched program must not keep the bridge's connection open.
SOCKET new_tcp_socket() {
    windows::start_winsock();
    const SOCKET socket =
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) throw_last_socket_error();
    return socket;
}

// Whether an accepted socket inherits the listener's attribute is not documented, so it is
// set again.
void keep_from_launched_programs(SOCKET socket) {
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

void set_socket_blocking(NativeSocket handle, bool blocking) {
    u_long non_blocking = blocking ? 0 : 1;
    if (ioctlsocket(socket_of(handle), FIONBIO, &non_blocking) != 0) throw_last_socket_error();
}

}  // namespace

void close_native_socket(NativeSocket handle) noexcept {
    if (handle != kNoSocket) closesocket(socket_of(handle));
}

TcpStream TcpStream::connect_loopback(std::uint16_t port) {
    TcpStream stream(native(new_tcp_socket()));
    const auto address = loopback_address(port);
    if (::connect(socket_of(stream.handle_), reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) != 0) {
        throw_last_socket_error();
    }
    return stream;
}

void TcpStream::set_blocking(bool blocking) {
    set_socket_blocking(handle_, blocking);
}

// A second descriptor of the same socket; the connection stays open until both are closed,
// and a shutdown through either ends it for both.
TcpStream TcpStream::duplicate() const {
    WSAPROTOCOL_INFOW protocol{};
    if (WSADuplicateSocketW(socket_of(handle_), GetCurrentProcessId(), &protocol) != 0)
        throw_last_socket_error();
    const SOCKET copy = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO,
                                   &protocol, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (copy == INVALID_SOCKET) throw_last_socket_error();
    return TcpStream(native(copy));
}

// A read that `shutdown_both` cancelled has met the end of the stream.
std::size_t TcpStream::read_some(std::span<char> buffer) {
    while (true) {
        const int count =
            ::recv(socket_of(handle_), buffer.data(),
                   static_cast<int>(std::min<std::size_t>(buffer.size(), INT_MAX)), 0);
        if (count >= 0) return static_cast<std::size_t>(count);
        const int error = WSAGetLastError();
        if (error == WSA_OPERATION_ABORTED) return 0;
        if (error != WSAEINTR) throw std::system_error(error, std::system_category());
    }
}

// Windows raises no signal for a peer that has gone; the send fails with an error.
void TcpStream::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const int count = ::send(socket_of(handle_), bytes.data(),
                                 static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)), 0);
        if (count == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEINTR) continue;
            throw_last_socket_error();
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

// Unlike on Linux, a shut-down socket leaves a read that is already blocked waiting for
// the peer. Cancelling the I/O of this handle's socket ends it, on every handle: they all
// share the one socket.
void TcpStream::shutdown_both() noexcept {
    if (handle_ == kNoSocket) return;
    ::shutdown(socket_of(handle_), SD_BOTH);
    CancelIoEx(reinterpret_cast<HANDLE>(socket_of(handle_)), nullptr);
}

LoopbackListener::LoopbackListener() {
    const SOCKET socket = new_tcp_socket();
    handle_ = native(socket);
    const auto address = loopback_address(0);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, SOMAXCONN) != 0) {
        const int error = WSAGetLastError();
        close_native_socket(handle_);
        throw std::system_error(error, std::system_category());
    }
}

void LoopbackListener::set_blocking(bool blocking) {
    set_socket_blocking(handle_, blocking);
}

// Accepted sockets inherit the listener's non-blocking mode; the launch sets the mode it
// wants on the connection afterwards.
std::optional<TcpStream> LoopbackListener::accept() {
    while (true) {
        const SOCKET connection = ::accept(socket_of(handle_), nullptr, nullptr);
        if (connection != INVALID_SOCKET) {
            TcpStream stream(native(connection));
            keep_from_launched_programs(connection);
            return stream;
        }
        const int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) return std::nullopt;
        if (error != WSAEINTR) throw std::system_error(error, std::system_category());
    }
}

void LoopbackListener::wait_for_connection(std::chrono::milliseconds timeout) {
    WSAPOLLFD pending{socket_of(handle_), POLLRDNORM, 0};
    WSAPoll(&pending, 1, static_cast<INT>(timeout.count()));
}

}  // namespace calidra::platform
