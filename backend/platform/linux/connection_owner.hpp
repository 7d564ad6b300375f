#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/loopback_sockets.hpp"

namespace calidra::platform::linux_proc {

// Whether the far end of `connection` (an accepted loopback connection) is a socket held
// by process `pid` or one of its descendants. With `accept_root_owned` a socket created by
// root also counts: a root process's descriptors cannot be inspected without root rights.
// A peer that has already closed its socket cannot be identified and does not count.
bool peer_held_by_process_tree(const std::filesystem::path& procfs_root,
                               const TcpStream& connection, std::uint32_t pid,
                               bool accept_root_owned);

}  // namespace calidra::platform::linux_proc
