// The address calls are the same Berkeley socket calls on every system we build for; only
// the headers that declare them differ, and each platform layer names its own.
#include <string>

#include "platform/browser/system_calls.hpp"
#include "system_socket_headers.hpp"

namespace calidra::platform::browser_system {

bool is_loopback_literal(std::string_view address) {
    const std::string text(address);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

SocketAddress socket_address(NativeSocket socket, bool far_end) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    const auto handle = static_cast<SystemSocket>(socket);
    const int got =
        far_end ? getpeername(handle, generic, &length) : getsockname(handle, generic, &length);
    if (got != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
        return {text, ntohs(v4->sin_port)};
    }
    if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
        return {text, ntohs(v6->sin6_port)};
    }
    return {};
}

}  // namespace calidra::platform::browser_system
