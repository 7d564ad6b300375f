#pragma once

#include <cstdint>
#include <optional>

#include "platform/loopback_sockets.hpp"

namespace calidra::platform::windows {

// The id of the process holding the IPv4 TCP connection whose own end is `local` and whose
// far end is `remote`, from the system's connection table; nothing when the table does
// not list it (the connection has been closed) or cannot be read.
std::optional<std::uint32_t> tcp_connection_owner(const Ipv4Endpoint& local,
                                                  const Ipv4Endpoint& remote);

}  // namespace calidra::platform::windows
