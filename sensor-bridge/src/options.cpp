#include "options.hpp"

#include <array>
#include <charconv>

namespace calidra::sensor_bridge {
namespace {

// Short enough for tests, long enough for a day between passes.
constexpr std::uint32_t kShortestInterval = 10;
constexpr std::uint32_t kLongestInterval = 86'400'000;

template <typename Number>
std::optional<Number> parse_whole_number(std::string_view text, Number lowest, Number highest) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

struct RootOption {
    std::string_view flag;
    std::string_view variable;
    std::filesystem::path SystemRoots::*root;
};

constexpr std::array<RootOption, 4> kRootOptions{{
    {"--sysfs-root", "CALIDRA_SYSFS_ROOT", &SystemRoots::sysfs},
    {"--procfs-root", "CALIDRA_PROCFS_ROOT", &SystemRoots::procfs},
    {"--dev-root", "CALIDRA_DEV_ROOT", &SystemRoots::dev},
    {"--nvml-dir", "CALIDRA_NVML_DIR", &SystemRoots::nvml_dir},
}};

OptionsOutcome failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

OptionsOutcome parse_options(std::span<const std::string_view> arguments,
                             const EnvironmentLookup& environment) {
    BridgeOptions options;
    for (const auto& root_option : kRootOptions) {
        if (auto value = environment(root_option.variable); value && !value->empty())
            options.roots.*root_option.root = *value;
    }

    std::optional<std::uint32_t> interval;
    std::optional<std::uint16_t> port;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto argument = arguments[i];
        if (!argument.starts_with("--")) {
            if (interval) return failure("unexpected argument '" + std::string(argument) + "'");
            interval = parse_whole_number(argument, kShortestInterval, kLongestInterval);
            if (!interval)
                return failure("the interval must be a whole number of milliseconds from " +
                               std::to_string(kShortestInterval) + " to " +
                               std::to_string(kLongestInterval));
            continue;
        }
        if (i + 1 == arguments.size())
            return failure("option " + std::string(argument) + " needs a value");
        const auto value = arguments[++i];
        if (argument == "--port") {
            port = parse_whole_number<std::uint16_t>(value, 1, 65535);
            if (!port) return failure("the port must be a number from 1 to 65535");
            continue;
        }
        bool known = false;
        for (const auto& root_option : kRootOptions) {
            if (argument != root_option.flag) continue;
            options.roots.*root_option.root = std::string(value);
            known = true;
        }
        if (!known) return failure("unknown option " + std::string(argument));
    }
    if (!interval) return failure("the interval in milliseconds is missing");
    if (!port) return failure("--port is missing");
    options.interval = std::chrono::milliseconds(*interval);
    options.port = *port;
    return {options, {}};
}

}  // namespace calidra::sensor_bridge
