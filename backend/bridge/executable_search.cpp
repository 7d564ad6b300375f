#include "bridge/executable_search.hpp"

#include <system_error>

#include "base/log.hpp"
#include "platform/bridge_launcher.hpp"
#include "platform/paths.hpp"

namespace calidra::bridge {
namespace {

constexpr std::string_view kVerbatimPrefix = R"(\\?\)";

// Set by the build: CALIDRA_DEV_BRIDGE_SEARCH.
constexpr bool kDevelopmentBridgeSearch = CALIDRA_DEV_BRIDGE_SEARCH;

std::filesystem::path join(std::filesystem::path base, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        base /= part;
    return base / platform::bridge_executable_name();
}

bool exists_at(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::filesystem::path strip_verbatim_prefix(const std::filesystem::path& path) {
    std::string text = platform::path_text(path);
    if (text.starts_with(kVerbatimPrefix)) text.erase(0, kVerbatimPrefix.size());
    return platform::path_from_text(text);
}

std::vector<std::filesystem::path> bridge_search_candidates(
    const std::optional<std::filesystem::path>& executable, bool include_working_directory) {
    std::optional<std::filesystem::path> directory;
    if (executable && executable->has_parent_path()) directory = executable->parent_path();

    std::vector<std::filesystem::path> candidates;
    if (directory) {
        candidates.push_back(join(*directory, {}));
        candidates.push_back(join(*directory, {"_up_", "resources"}));
        candidates.push_back(join(*directory, {"..", "..", "..", "sensor-bridge", "bin", "Release",
                                               "net8.0", "win-x64", "publish"}));
        candidates.push_back(join(
            *directory, {"..", "..", "..", "sensor-bridge", "bin", "Debug", "net8.0", "win-x64"}));
    }
    if (include_working_directory) {
        candidates.push_back(join("..", {"sensor-bridge", "bin", "Debug", "net8.0", "win-x64"}));
        candidates.push_back(
            join("..", {"sensor-bridge", "bin", "Release", "net8.0", "win-x64", "publish"}));
    }
    if (directory) candidates.push_back(join(*directory, {"sensor-bridge"}));
    return candidates;
}

std::vector<std::filesystem::path> default_bridge_search_candidates() {
    return bridge_search_candidates(platform::executable_path(), kDevelopmentBridgeSearch);
}

std::optional<std::filesystem::path> find_bridge_executable(
    const std::optional<std::filesystem::path>& resource_candidate,
    const std::vector<std::filesystem::path>& candidates) {
    if (resource_candidate) {
        const auto path = strip_verbatim_prefix(*resource_candidate);
        base::log_line("[BRIDGE] Checking resource path resolved by the shell: " + path.string());
        if (exists_at(path)) {
            base::log_line("[BRIDGE] Found at resolved resource path: " + path.string());
            return path;
        }
    }
    for (const auto& candidate : candidates) {
        const auto path = strip_verbatim_prefix(candidate);
        base::log_line("[BRIDGE] Checking: " + path.string());
        if (exists_at(path)) {
            base::log_line("[BRIDGE] Found at: " + path.string());
            return path;
        }
    }
    base::log_line("[BRIDGE] Not found in any search path");
    return std::nullopt;
}

}  // namespace calidra::bridge
