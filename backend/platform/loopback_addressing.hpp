#pragma once

// The IPv4 loopback addressing of the bridge's sockets. The Berkeley socket calls involved
// are the same on every system we build for; each platform layer only names the headers
// that declare them and how a failed call is reported.
#include <cstdint>

#include "platform/loopback_sockets.hpp"
#include "system_socket_headers.hpp"

namespace calidra::platform {

inline sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The near or the far end of a connected IPv4 socket; throws std::system_error.
inline Ipv4Endpoint ipv4_endpoint(NativeSocket handle, bool far_end) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    const auto socket = static_cast<SystemSocket>(handle);
    const int got =
        far_end ? getpeername(socket, generic, &length) : getsockname(socket, generic, &length);
    if (got != 0) throw_last_socket_error();
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

}  // namespace calidra::platform
