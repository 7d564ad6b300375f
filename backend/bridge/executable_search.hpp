#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace calidra::bridge {

// The candidates this build searches: the platform's for the running executable, with the
// working-directory ones in development builds only.
std::vector<std::filesystem::path> default_bridge_search_candidates();

// The first of the resource candidate and `candidates` at which a file or directory
// exists, logging each check; nothing when none does.
std::optional<std::filesystem::path> find_bridge_executable(
    const std::optional<std::filesystem::path>& resource_candidate,
    const std::vector<std::filesystem::path>& candidates);

}  // namespace calidra::bridge
