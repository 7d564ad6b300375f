#include "sources/drive.hpp"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "sysfs/device_path.hpp"
#include "sysfs/kernel_file.hpp"

namespace calidra::sensor_bridge {

namespace fs = std::filesystem;

std::vector<Drive> find_drives(const fs::path& sysfs_root) {
    std::vector<Drive> drives;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysfs_root / "block", error)) {
        std::error_code resolve_error;
        const auto block_dir = fs::canonical(entry.path(), resolve_error);
        if (resolve_error) continue;
        const auto device_dir = fs::canonical(block_dir / "device", resolve_error);
        if (resolve_error) continue;
        if (read_attribute_text(block_dir / "removable") == "1") continue;
        const auto block_name = entry.path().filename().string();
        drives.push_back({block_name, block_dir, device_dir,
                          id_fragment(stable_device_key(device_dir)),
                          read_attribute_text(device_dir / "model").value_or(block_name)});
    }
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) {
        return std::tie(a.device_key, a.block_name) < std::tie(b.device_key, b.block_name);
    });
    return drives;
}

}  // namespace calidra::sensor_bridge
