#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sources/system_roots.hpp"

namespace calidra::sensor_bridge {

struct BridgeOptions {
    std::chrono::milliseconds interval{1000};
    std::uint16_t port = 0;
    SystemRoots roots;
};

struct OptionsOutcome {
    std::optional<BridgeOptions> options;
    std::string error;  // when there are no options
};

// Looks up an environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The command line after the program name: "{interval_ms} --port {port}", optionally
// "--sysfs-root DIR", "--procfs-root DIR", "--dev-root DIR" and "--nvml-dir DIR". The
// monitor always starts the bridge with the first two only, so the roots can also come from
// CALIDRA_SYSFS_ROOT, CALIDRA_PROCFS_ROOT, CALIDRA_DEV_ROOT and CALIDRA_NVML_DIR; a flag wins
// over its variable.
OptionsOutcome parse_options(std::span<const std::string_view> arguments,
                             const EnvironmentLookup& environment);

inline constexpr std::string_view kUsage =
    "usage: Calidra.SensorBridge INTERVAL_MS --port PORT [--sysfs-root DIR] "
    "[--procfs-root DIR] [--dev-root DIR] [--nvml-dir DIR]";

}  // namespace calidra::sensor_bridge
