#pragma once

#include <filesystem>

namespace calidra::sensor_bridge {

// Where the kernel's interfaces are mounted; a captured tree stands in for a machine in
// tests and for users reproducing a report.
struct SystemRoots {
    std::filesystem::path sysfs = "/sys";
    std::filesystem::path procfs = "/proc";
    std::filesystem::path dev = "/dev";
    // Where libnvidia-ml.so.1 is; empty for the system's library search. Tests put a
    // stand-in there.
    std::filesystem::path nvml_dir;
};

}  // namespace calidra::sensor_bridge
