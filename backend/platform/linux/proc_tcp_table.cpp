#include "platform/linux/proc_tcp_table.hpp"

#include <arpa/inet.h>

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

namespace calidra::platform::linux_proc {
namespace {

template <typename Number>
std::optional<Number> parse_number(std::string_view text, int base) {
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "0100007F:C383": the address as the kernel holds it in memory (network order) printed
// as a native integer, and the port in hexadecimal.
std::optional<Ipv4Endpoint> parse_endpoint(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto address = parse_number<std::uint32_t>(text.substr(0, colon), 16);
    const auto port = parse_number<std::uint16_t>(text.substr(colon + 1), 16);
    if (!address || !port) return std::nullopt;
    return Ipv4Endpoint{ntohl(*address), *port};
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos) return fields;
        const auto end = std::min(line.find(' ', pos), line.size());
        fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
}

}  // namespace

std::vector<TcpSocketEntry> parse_tcp_table(std::string_view text) {
    // Columns: sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid
    // timeout inode ...
    constexpr std::size_t kLocal = 1, kRemote = 2, kUid = 7, kInode = 9;
    std::vector<TcpSocketEntry> entries;
    while (!text.empty()) {
        const auto line_end = std::min(text.find('\n'), text.size());
        const auto fields = fields_of(text.substr(0, line_end));
        text.remove_prefix(std::min(line_end + 1, text.size()));
        if (fields.size() <= kInode) continue;
        const auto local = parse_endpoint(fields[kLocal]);
        const auto remote = parse_endpoint(fields[kRemote]);
        const auto uid = parse_number<std::uint32_t>(fields[kUid], 10);
        const auto inode = parse_number<std::uint64_t>(fields[kInode], 10);
        if (local && remote && uid && inode) entries.push_back({*local, *remote, *uid, *inode});
    }
    return entries;
}

}  // namespace calidra::platform::linux_proc
