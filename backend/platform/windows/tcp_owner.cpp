#include <winsock2.h>

#include "platform/windows/tcp_owner.hpp"

#include <iphlpapi.h>

#include <vector>

namespace calidra::platform::windows {
namespace {

// The table keeps addresses and ports in network byte order, a port in its low 16 bits.
Ipv4Endpoint endpoint_of(DWORD address, DWORD port) {
    return {ntohl(address), ntohs(static_cast<u_short>(port))};
}

// Room for a few hundred connections at the first try: each call walks every connection
// (wine even searches every process for each), so one call is better than a call for the
// size and another for the table. A table that has outgrown the room is asked for again.
std::vector<unsigned char> read_connection_table() {
    std::vector<unsigned char> table(64 * 1024);
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto size = static_cast<ULONG>(table.size());
        const DWORD result =
            GetExtendedTcpTable(table.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
        if (result == NO_ERROR) return table;
        if (result != ERROR_INSUFFICIENT_BUFFER) break;
        table.assign(size + size / 4, 0);
    }
    return {};
}

}  // namespace

std::optional<std::uint32_t> tcp_connection_owner(const Ipv4Endpoint& local,
                                                  const Ipv4Endpoint& remote) {
    const auto bytes = read_connection_table();
    if (bytes.empty()) return std::nullopt;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(bytes.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const auto& row = table->table[i];
        if (endpoint_of(row.dwLocalAddr, row.dwLocalPort) == local &&
            endpoint_of(row.dwRemoteAddr, row.dwRemotePort) == remote) {
            return row.dwOwningPid;
        }
    }
    return std::nullopt;
}

}  // namespace calidra::platform::windows
