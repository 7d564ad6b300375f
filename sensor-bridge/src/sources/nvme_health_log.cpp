#include "sources/nvme_health_log.hpp"

#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>

#include "units.hpp"

namespace calidra::sensor_bridge {
namespace {

constexpr std::size_t kAvailableSpareOffset = 3;
constexpr std::size_t kPercentageUsedOffset = 5;
constexpr std::size_t kDataUnitsWrittenOffset = 48;
constexpr std::size_t kDataUnitsWrittenSize = 16;  // a 128-bit little-endian count

constexpr std::uint8_t kGetLogPageOpcode = 0x02;
constexpr std::uint32_t kHealthLogId = 0x02;
constexpr std::uint32_t kAllNamespaces = 0xFFFFFFFF;

double little_endian_count(std::span<const std::uint8_t> bytes) {
    double count = 0;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte)
        count = count * 256.0 + *byte;
    return count;
}

}  // namespace

std::optional<NvmeHealth> parse_nvme_health_log(std::span<const std::uint8_t> page) {
    if (page.size() < kNvmeHealthLogSize) return std::nullopt;
    const double used = page[kPercentageUsedOffset];
    const double data_units =
        little_endian_count(page.subspan(kDataUnitsWrittenOffset, kDataUnitsWrittenSize));
    return NvmeHealth{std::max(0.0, 100.0 - used), static_cast<double>(page[kAvailableSpareOffset]),
                      to_sensor_unit(RawUnit::nvme_data_unit, data_units)};
}

std::optional<NvmeHealth> read_nvme_health_log(int fd) {
    std::array<std::uint8_t, kNvmeHealthLogSize> page{};
    nvme_admin_cmd command{};
    command.opcode = kGetLogPageOpcode;
    command.nsid = kAllNamespaces;
    command.addr = reinterpret_cast<std::uintptr_t>(page.data());
    command.data_len = static_cast<std::uint32_t>(page.size());
    // Number of dwords to transfer, counted from 0, in the upper half of command dword 10.
    const auto dwords = static_cast<std::uint32_t>(page.size() / 4 - 1);
    command.cdw10 = kHealthLogId | (dwords << 16);
    // A positive result is an NVMe status code: the controller refused the command.
    if (::ioctl(fd, NVME_IOCTL_ADMIN_CMD, &command) != 0) return std::nullopt;
    return parse_nvme_health_log(page);
}

}  // namespace calidra::sensor_bridge
