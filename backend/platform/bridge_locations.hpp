#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace calidra::platform {

// The sensor bridge's executable file name on this platform.
std::string_view bridge_executable_name();

// Where this platform's bridge may lie besides the resource directory, in the order they
// are tried: beside the executable first, then the layouts this platform's packages and
// development trees give it. Candidates relative to the working directory, where the
// platform has any, are included only when `include_working_directory` is set, since
// whoever controls the directory the program starts in would choose what gets launched
// with raised rights. Without an executable path only those remain.
std::vector<std::filesystem::path> bridge_search_candidates(
    const std::optional<std::filesystem::path>& executable, bool include_working_directory);

// `path` in the form the search checks and logs it: as text (unrepresentable characters
// become U+FFFD) and without any prefix the system adds to paths it hands out, such as
// Windows' "\\?\" verbatim prefix.
std::filesystem::path plain_path(const std::filesystem::path& path);

}  // namespace calidra::platform
