#include <initializer_list>
#include <string>

#include "platform/bridge_locations.hpp"
#include "platform/paths.hpp"

namespace calidra::platform {
namespace {

// The prefix of Windows' verbatim paths, which a resource path resolved by the shell may
// carry.
constexpr std::string_view kVerbatimPrefix = R"(\\?\)";

std::filesystem::path join(std::filesystem::path base, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        base /= part;
    return base / bridge_executable_name();
}

}  // namespace

std::string_view bridge_executable_name() {
    return "Calidra.SensorBridge.exe";
}

// Beside the executable, in an installer's resources folder, and in the Release and Debug
// outputs of a development tree of the bridge.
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

std::filesystem::path plain_path(const std::filesystem::path& path) {
    std::string text = path_text(path);
    if (text.starts_with(kVerbatimPrefix)) text.erase(0, kVerbatimPrefix.size());
    return path_from_text(text);
}

}  // namespace calidra::platform
