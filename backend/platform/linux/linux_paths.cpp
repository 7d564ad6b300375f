#include <cstdlib>
#include <system_error>

#include "common/utf8.hpp"
#include "platform/paths.hpp"

namespace calidra::platform {

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

// An installed program sits in {prefix}/bin; what it installs beside it is the sensor
// bridge, a program of its own, so it lives where helper programs go: {prefix}/libexec.
std::optional<std::filesystem::path> resource_directory() {
    const auto executable = executable_path();
    if (!executable || !executable->has_parent_path()) return std::nullopt;
    return executable->parent_path().parent_path() / "libexec" / "calidra";
}

// An XDG variable that is not an absolute path is to be ignored.
std::optional<std::filesystem::path> user_data_directory() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && data_home[0] == '/') return std::filesystem::path(data_home);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::nullopt;
    return std::filesystem::path(home) / ".local" / "share";
}

std::string path_text(const std::filesystem::path& path) {
    return common::to_valid_utf8(path.string());
}

std::filesystem::path path_from_text(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

}  // namespace calidra::platform
