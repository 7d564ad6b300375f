#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace calidra::sensor_bridge {

// The device directory that a hwmon directory belongs to:
// ".../0000:00:18.3/hwmon/hwmon2" and ".../nvme/nvme0/hwmon2" give ".../0000:00:18.3" and
// ".../nvme/nvme0".
std::filesystem::path hwmon_device_dir(const std::filesystem::path& hwmon_dir);

// A name for a device (its sysfs directory, links resolved) that stays the same across
// reboots on the same machine: the last segment of its path that is not numbered in probe
// order. Class devices ("nvme/nvme0", "hwmon/hwmon3") and HID instances ("0003:1E71:170E.0004")
// count up as drivers load, so the device they hang under names them instead: a PCI
// address, a platform device, a USB port.
std::string stable_device_key(const std::filesystem::path& device_dir);

// "0000:0d:00.0"
bool is_pci_address(std::string_view segment);

// A class device numbered in probe order: "nvme0" under "nvme", "hwmon3" under "hwmon".
bool is_class_instance(std::string_view segment, std::string_view class_name);

// Lower case, and every character outside [a-z0-9._:-] replaced by '_', so a piece of
// sysfs text can stand in a sensor id.
std::string id_fragment(std::string_view text);

}  // namespace calidra::sensor_bridge
