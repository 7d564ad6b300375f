#include <arpa/inet.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/browser/system_calls.hpp"

namespace calidra::platform::browser_system {

bool is_loopback_literal(std::string_view address) {
    const std::string text(address);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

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

void clear_socket_error() {
    errno = 0;
}

ListenFailure last_listen_failure() {
    const int error = errno;
    return {error == EADDRINUSE, error != 0 ? std::strerror(error) : ""};
}

std::string_view platform_name() {
    return "linux";
}

}  // namespace calidra::platform::browser_system
