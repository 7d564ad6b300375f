#include "sources/hwmon_chip.hpp"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "sources/chip_profile.hpp"
#include "sysfs/device_path.hpp"
#include "sysfs/kernel_file.hpp"

namespace calidra::sensor_bridge {

namespace fs = std::filesystem;

std::string chip_id_start(const HwmonChip& chip) {
    return std::string(id_prefix(chip.category)) + "-" + id_fragment(chip.name) + "-" +
           chip.device_key + "-";
}

std::vector<HwmonChip> find_hwmon_chips(const fs::path& sysfs_root,
                                        std::vector<std::string>& notes) {
    std::vector<HwmonChip> chips;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysfs_root / "class/hwmon", error)) {
        std::error_code resolve_error;
        const auto dir = fs::canonical(entry.path(), resolve_error);
        if (resolve_error) {
            notes.push_back(entry.path().string() + ": device gone (" + resolve_error.message() +
                            ")");
            continue;
        }
        const auto name = read_attribute_text(dir / "name");
        if (!name) {
            notes.push_back(entry.path().string() + ": no chip name");
            continue;
        }
        const auto device_dir = hwmon_device_dir(dir);
        chips.push_back({*name, dir, device_dir, id_fragment(stable_device_key(device_dir)),
                         chip_category(*name)});
    }
    std::sort(chips.begin(), chips.end(), [](const HwmonChip& a, const HwmonChip& b) {
        return std::tie(a.category, a.name, a.device_key) <
               std::tie(b.category, b.name, b.device_key);
    });
    return chips;
}

}  // namespace calidra::sensor_bridge
