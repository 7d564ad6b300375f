#include "platform/bridge_locations.hpp"
#include "platform/paths.hpp"

namespace calidra::platform {

std::string_view bridge_executable_name() {
    return "Calidra.SensorBridge";
}

// An installed bridge lives in the resource directory; a build tree puts it in
// sensor-bridge/ beside the program. Nothing is searched relative to the working directory.
std::vector<std::filesystem::path> bridge_search_candidates(
    const std::optional<std::filesystem::path>& executable, bool /*include_working_directory*/) {
    if (!executable || !executable->has_parent_path()) return {};
    const auto directory = executable->parent_path();
    return {directory / bridge_executable_name(),
            directory / "sensor-bridge" / bridge_executable_name()};
}

std::filesystem::path plain_path(const std::filesystem::path& path) {
    return path_from_text(path_text(path));
}

}  // namespace calidra::platform
