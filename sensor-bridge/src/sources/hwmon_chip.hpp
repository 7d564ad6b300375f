#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "catalog.hpp"

namespace calidra::sensor_bridge {

// One hwmon chip (a /sys/class/hwmon entry), located by its device rather than by its
// hwmonN number, which follows driver load order.
struct HwmonChip {
    std::string name;                  // the driver's chip name: "k10temp", "nct6798"
    std::filesystem::path dir;         // its hwmon directory, links resolved
    std::filesystem::path device_dir;  // the device it monitors, links resolved
    std::string device_key;            // see stable_device_key
    Category category;
};

// How the ids of the chip's sensors start: "{category}-{chip}-{device}-".
std::string chip_id_start(const HwmonChip& chip);

// Every chip under `sysfs_root`/class/hwmon, ordered by category, chip name and device.
// A chip whose directory vanished or that has no name is skipped with a note saying why.
std::vector<HwmonChip> find_hwmon_chips(const std::filesystem::path& sysfs_root,
                                        std::vector<std::string>& notes);

}  // namespace calidra::sensor_bridge
