#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace calidra::sensor_bridge {

// The SMART / Health Information log page (log id 02h) that every NVMe controller keeps.
inline constexpr std::size_t kNvmeHealthLogSize = 512;

struct NvmeHealth {
    double health_percent;   // 100 − "Percentage Used", never below 0
    double available_spare;  // percent
    double data_written_gb;  // decimal gigabytes
};

// Nothing when the page is shorter than the log.
std::optional<NvmeHealth> parse_nvme_health_log(std::span<const std::uint8_t> page);

// Asks the controller behind the open device node `fd` (/dev/nvmeN) for the log page with
// an admin Get Log Page command. Needs root (CAP_SYS_ADMIN); nothing when refused.
std::optional<NvmeHealth> read_nvme_health_log(int fd);

}  // namespace calidra::sensor_bridge
