#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/browser/system_calls.hpp"

namespace calidra::platform::browser_system {

void fill_with_random_bytes(std::span<unsigned char> bytes) {
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("the system gave no random bytes for the access token");
}

// SO_REUSEADDR lets the port be bound past the TIME_WAIT of the last run's connections and
// still refuses a second listener.
void prepare_listening_socket(NativeSocket socket) {
    int yes = 1;
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// Listening again only changes the backlog.
void widen_listen_backlog(NativeSocket socket) {
    listen(static_cast<int>(socket), SOMAXCONN);
}

void send_without_delay(NativeSocket socket) {
    int yes = 1;
    setsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
}

void clear_socket_error() {
    errno = 0;
}

ListenFailure last_listen_failure() {
    const int error = errno;
    return {error == EADDRINUSE, error != 0 ? std::strerror(error) : ""};
}

SocketState wait_for_socket(NativeSocket socket, SocketWait wait,
                            std::chrono::milliseconds timeout) {
    const short wanted = wait == SocketWait::readable ? POLLIN : POLLOUT;
    pollfd entry{static_cast<int>(socket), wanted, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return SocketState::gone;
    if (ready == 0) return SocketState::timed_out;
    if (wait == SocketWait::readable) return SocketState::ready;
    if ((entry.revents & (POLLERR | POLLHUP)) != 0) return SocketState::gone;
    // A peer that closed its end while we only write is seen as data of zero length.
    char byte = 0;
    pollfd readable{static_cast<int>(socket), POLLIN, 0};
    if (poll(&readable, 1, 0) == 1 &&
        recv(static_cast<int>(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
        return SocketState::gone;
    return SocketState::ready;
}

std::ptrdiff_t receive_some(NativeSocket socket, std::span<char> buffer) {
    ssize_t received = 0;
    do {
        received = recv(static_cast<int>(socket), buffer.data(), buffer.size(), 0);
    } while (received < 0 && errno == EINTR);
    return received;
}

std::ptrdiff_t send_some(NativeSocket socket, std::span<const char> bytes) {
    ssize_t sent = 0;
    do {
        sent = send(static_cast<int>(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void shut_down_socket(NativeSocket socket, bool sending_only) {
    shutdown(static_cast<int>(socket), sending_only ? SHUT_WR : SHUT_RDWR);
}

std::string_view platform_name() {
    return "linux";
}

}  // namespace calidra::platform::browser_system
