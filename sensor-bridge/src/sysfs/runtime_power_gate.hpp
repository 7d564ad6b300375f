#pragma once

#include <filesystem>
#include <vector>

#include "sysfs/kernel_file.hpp"

namespace calidra::sensor_bridge {

// Reading most attributes of a runtime-suspended device wakes it up: a discrete GPU of a
// hybrid laptop, a spun-down disk. The gate looks at the device's runtime power state
// before its sensors are read, which never wakes anything.
class RuntimePowerGate {
  public:
    // Watches the device's own "power/runtime_status" and that of the nearest PCI device
    // above it (the controller of an NVMe drive, for example), where they exist.
    explicit RuntimePowerGate(const std::filesystem::path& device_dir);

    // True while the device or its PCI parent is suspended or suspending.
    bool asleep() const;

  private:
    std::vector<KernelFile> status_files_;
};

}  // namespace calidra::sensor_bridge
