#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace calidra::sensor_bridge {

// One disk of /sys/block that sits on a real device (loop, zram and device-mapper disks do
// not) and is not removable media.
struct Drive {
    std::string block_name;            // "nvme0n1", "sda"
    std::filesystem::path block_dir;   // links resolved
    std::filesystem::path device_dir;  // the NVMe controller or SCSI device, links resolved
    std::string device_key;            // see stable_device_key
    std::string model;                 // the drive's own name, else its block name
};

// Ordered by device, so the order does not follow probe order either.
std::vector<Drive> find_drives(const std::filesystem::path& sysfs_root);

}  // namespace calidra::sensor_bridge
