#include "sysfs/runtime_power_gate.hpp"

#include <array>

#include "sysfs/device_path.hpp"

namespace calidra::sensor_bridge {
namespace {

constexpr auto kStatusFile = "power/runtime_status";

void watch(std::vector<KernelFile>& files, const std::filesystem::path& device_dir) {
    if (auto file = KernelFile::open(device_dir / kStatusFile)) files.push_back(std::move(*file));
}

}  // namespace

RuntimePowerGate::RuntimePowerGate(const std::filesystem::path& device_dir) {
    watch(status_files_, device_dir);
    if (is_pci_address(device_dir.filename().string())) return;
    for (auto dir = device_dir.parent_path();
         dir.has_relative_path() && dir.filename() != "devices"; dir = dir.parent_path()) {
        if (is_pci_address(dir.filename().string())) {
            watch(status_files_, dir);
            return;
        }
    }
}

bool RuntimePowerGate::asleep() const {
    std::array<char, 32> buffer{};
    for (const auto& file : status_files_) {
        const auto status = file.read_whole(buffer);
        if (status && (status->starts_with("suspended") || status->starts_with("suspending")))
            return true;
    }
    return false;
}

}  // namespace calidra::sensor_bridge
