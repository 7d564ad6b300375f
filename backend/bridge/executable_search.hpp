#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace calidra::bridge {

// The path as text (unrepresentable characters become U+FFFD), without a leading "\\?\"
// verbatim prefix.
std::filesystem::path strip_verbatim_prefix(const std::filesystem::path& path);

// Where the bridge may lie, in the order they are tried: beside the executable, then the
// layouts of an installed package and of development trees. Candidates relative to the
// working directory are included only when `include_working_directory` is set, since
// whoever controls the directory the program starts in would choose what gets launched
// with raised rights. Without an executable path only those remain.
std::vector<std::filesystem::path> bridge_search_candidates(
    const std::optional<std::filesystem::path>& executable, bool include_working_directory);

// The candidates this build searches: those of the running executable, and the
// working-directory ones in development builds only.
std::vector<std::filesystem::path> default_bridge_search_candidates();

// The first of the resource candidate and `candidates` at which a file or directory
// exists, logging each check; nothing when none does.
std::optional<std::filesystem::path> find_bridge_executable(
    const std::optional<std::filesystem::path>& resource_candidate,
    const std::vector<std::filesystem::path>& candidates);

}  // namespace calidra::bridge
