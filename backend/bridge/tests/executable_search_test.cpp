/*
 * Checks find_bridge_executable's search order and its log lines. The resource path is tried first
 * and is accepted even when it is a directory. Then the candidates are tried in order until the
 * first that exists, and the result is nullopt with a final log line when none does. Each test
 * works in a fresh mkdtemp directory, which TempDirectory removes with all its contents on
 * destruction.
 */
#include "bridge/executable_search.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "base/log.hpp"

namespace calidra::bridge {
namespace {

using base::ScopedLogCapture;

struct TempDirectory {
    std::filesystem::path path;
    TempDirectory() {
        std::string pattern = std::filesystem::temp_directory_path() / "calidra-search-XXXXXX";
        // mkdtemp replaces the XXXXXX suffix in place, so the pattern must be a writable buffer.
        path = mkdtemp(pattern.data());
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }
};

TEST(BridgeSearch, ResourceCandidateComesFirstAndMayBeADirectory) {
    ScopedLogCapture log;
    TempDirectory temp;
    const auto resource = temp.path / "Calidra.SensorBridge";
    std::filesystem::create_directory(resource);
    // "other" exists too, so returning the resource shows that the resource is checked before any
    // candidate.
    std::ofstream(temp.path / "other");

    const auto found = find_bridge_executable(resource, {temp.path / "other"});
    EXPECT_EQ(found, resource);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "[BRIDGE] Checking resource path resolved by the shell: " + resource.string(),
                  "[BRIDGE] Found at resolved resource path: " + resource.string(),
              }));
}

TEST(BridgeSearch, CandidatesAreCheckedInOrderUntilOneExists) {
    ScopedLogCapture log;
    TempDirectory temp;
    const auto missing = temp.path / "missing";
    const auto present = temp.path / "present";
    std::ofstream(present.string());

    // The second "missing" after "present" is never checked; the log stops at the first hit.
    EXPECT_EQ(find_bridge_executable(temp.path / "no-resource", {missing, present, missing}),
              present);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[BRIDGE] Checking resource path resolved by the shell: " +
                                   (temp.path / "no-resource").string(),
                               "[BRIDGE] Checking: " + missing.string(),
                               "[BRIDGE] Checking: " + present.string(),
                               "[BRIDGE] Found at: " + present.string(),
                           }));
}

TEST(BridgeSearch, NothingFoundIsLogged) {
    ScopedLogCapture log;
    TempDirectory temp;
    // Without a resource path, no resource check line is logged, only the candidate checks and the
    // final not-found line.
    EXPECT_EQ(find_bridge_executable(std::nullopt, {temp.path / "a"}), std::nullopt);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[BRIDGE] Checking: " + (temp.path / "a").string(),
                               "[BRIDGE] Not found in any search path",
                           }));
}

}  // namespace
}  // namespace calidra::bridge
