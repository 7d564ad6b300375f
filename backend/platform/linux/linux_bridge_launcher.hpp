#pragma once

#include <filesystem>
#include <memory>

#include "platform/bridge_launcher.hpp"

namespace calidra::platform {

struct LinuxLaunchSettings {
    bool elevate = false;
    // Runs a program as root after asking the user, and execs it in its own process, so
    // the launched process id stays that of the bridge.
    std::filesystem::path elevation_helper = "/usr/bin/pkexec";
    std::filesystem::path procfs_root = "/proc";
};

std::unique_ptr<BridgeLauncher> make_linux_bridge_launcher(LinuxLaunchSettings settings);

}  // namespace calidra::platform
