/*
 * Looks for the bridge executable at a resource path the shell resolved, then at each candidate in
 * order. Every path is made plain with platform::plain_path before it is checked, each check is
 * logged, and the first path that exists is returned.
 */
#include "bridge/executable_search.hpp"

#include <system_error>

#include "base/log.hpp"
#include "platform/bridge_locations.hpp"
#include "platform/paths.hpp"

namespace calidra::bridge {
namespace {

// Set by the build: CALIDRA_DEV_BRIDGE_SEARCH.
constexpr bool kDevelopmentBridgeSearch = CALIDRA_DEV_BRIDGE_SEARCH;

// The error_code overload makes an unreadable or failing path count as absent instead of throwing.
bool exists_at(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::vector<std::filesystem::path> default_bridge_search_candidates() {
    return platform::bridge_search_candidates(platform::executable_path(),
                                              kDevelopmentBridgeSearch);
}

std::optional<std::filesystem::path> find_bridge_executable(
    const std::optional<std::filesystem::path>& resource_candidate,
    const std::vector<std::filesystem::path>& candidates) {
    // A resource path given by the shell is tried before every candidate.
    if (resource_candidate) {
        const auto path = platform::plain_path(*resource_candidate);
        base::log_line("[BRIDGE] Checking resource path resolved by the shell: " + path.string());
        if (exists_at(path)) {
            base::log_line("[BRIDGE] Found at resolved resource path: " + path.string());
            return path;
        }
    }
    for (const auto& candidate : candidates) {
        const auto path = platform::plain_path(candidate);
        base::log_line("[BRIDGE] Checking: " + path.string());
        if (exists_at(path)) {
            base::log_line("[BRIDGE] Found at: " + path.string());
            return path;
        }
    }
    // Reached only when the resource path, if any, and every candidate are missing.
    base::log_line("[BRIDGE] Not found in any search path");
    return std::nullopt;
}

}  // namespace calidra::bridge
