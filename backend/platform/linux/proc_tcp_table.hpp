#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/loopback_sockets.hpp"

namespace calidra::platform::linux_proc {

struct TcpSocketEntry {
    Ipv4Endpoint local;
    Ipv4Endpoint remote;
    std::uint32_t uid = 0;
    // 0 for a socket no process holds any more.
    std::uint64_t inode = 0;
};

// The sockets of a /proc/net/tcp text; malformed lines are skipped.
std::vector<TcpSocketEntry> parse_tcp_table(std::string_view text);

}  // namespace calidra::platform::linux_proc
