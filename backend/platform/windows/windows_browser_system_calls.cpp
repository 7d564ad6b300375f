#include <winsock2.h>
#include <bcrypt.h>
#include <ws2tcpip.h>

#include <stdexcept>
#include <system_error>

#include "platform/browser/system_calls.hpp"

namespace calidra::platform::browser_system {

void fill_with_random_bytes(std::span<unsigned char> bytes) {
    if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        throw std::runtime_error("the system gave no random bytes for the access token");
    }
}

// No option at all: SO_REUSEADDR would let a second server take the port over here, and a
// plain bind already succeeds past the TIME_WAIT of the last run's connections, which
// SO_EXCLUSIVEADDRUSE would not.
void prepare_listening_socket(NativeSocket /*socket*/) {}

// A second listen changes nothing here: the build gives the library its backlog instead
// (CPPHTTPLIB_LISTEN_BACKLOG in cmake/WindowsBuild.cmake).
void widen_listen_backlog(NativeSocket /*socket*/) {}

void send_without_delay(NativeSocket socket) {
    const BOOL yes = TRUE;
    setsockopt(static_cast<SOCKET>(socket), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&yes), sizeof(yes));
}

void clear_socket_error() {
    WSASetLastError(0);
}

ListenFailure last_listen_failure() {
    const int error = WSAGetLastError();
    return {error == WSAEADDRINUSE || error == WSAEACCES,
            error != 0 ? std::system_category().message(error) : ""};
}

SocketState wait_for_socket(NativeSocket socket, SocketWait wait,
                            std::chrono::milliseconds timeout) {
    const SOCKET handle = static_cast<SOCKET>(socket);
    WSAPOLLFD entry{handle,
                    static_cast<SHORT>(wait == SocketWait::readable ? POLLRDNORM : POLLWRNORM), 0};
    const int ready = WSAPoll(&entry, 1, static_cast<INT>(timeout.count()));
    if (ready < 0) return SocketState::gone;
    if (ready == 0) return SocketState::timed_out;
    if (wait == SocketWait::readable) return SocketState::ready;
    if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return SocketState::gone;
    // A peer that closed its end while we only write is seen as data of zero length.
    WSAPOLLFD readable{handle, POLLRDNORM, 0};
    char byte = 0;
    if (WSAPoll(&readable, 1, 0) == 1 && recv(handle, &byte, 1, MSG_PEEK) == 0)
        return SocketState::gone;
    return SocketState::ready;
}

std::ptrdiff_t receive_some(NativeSocket socket, std::span<char> buffer) {
    return recv(static_cast<SOCKET>(socket), buffer.data(), static_cast<int>(buffer.size()), 0);
}

std::ptrdiff_t send_some(NativeSocket socket, std::span<const char> bytes) {
    return send(static_cast<SOCKET>(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
}

void shut_down_socket(NativeSocket socket, bool sending_only) {
    shutdown(static_cast<SOCKET>(socket), sending_only ? SD_SEND : SD_BOTH);
}

std::string_view platform_name() {
    return "windows";
}

}  // namespace calidra::platform::browser_system
