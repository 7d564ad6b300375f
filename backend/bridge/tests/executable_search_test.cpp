#include "bridge/executable_search.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "base/log.hpp"

namespace calidra::bridge {
namespace {

using base::ScopedLogCapture;

std::vector<std::string> texts(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> result;
    for (const auto& path : paths)
        result.push_back(path.string());
    return result;
}

struct TempDirectory {
    std::filesystem::path path;
    TempDirectory() {
        std::string pattern = std::filesystem::temp_directory_path() / "calidra-search-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }
};

TEST(BridgeSearch, CandidatesKeepTheirOrder) {
    const std::filesystem::path exe = "/opt/calidra/bin/calidra";
    const std::vector<std::string> beside_exe = {
        "/opt/calidra/bin/Calidra.SensorBridge",
        "/opt/calidra/bin/_up_/resources/Calidra.SensorBridge",
        "/opt/calidra/bin/../../../sensor-bridge/bin/Release/net8.0/win-x64/publish/"
        "Calidra.SensorBridge",
        "/opt/calidra/bin/../../../sensor-bridge/bin/Debug/net8.0/win-x64/Calidra.SensorBridge",
    };
    const std::vector<std::string> working_directory = {
        "../sensor-bridge/bin/Debug/net8.0/win-x64/Calidra.SensorBridge",
        "../sensor-bridge/bin/Release/net8.0/win-x64/publish/Calidra.SensorBridge",
    };
    const std::string last = "/opt/calidra/bin/sensor-bridge/Calidra.SensorBridge";

    auto all = beside_exe;
    all.insert(all.end(), working_directory.begin(), working_directory.end());
    all.push_back(last);
    EXPECT_EQ(texts(bridge_search_candidates(exe, true)), all);

    auto shipped = beside_exe;
    shipped.push_back(last);
    EXPECT_EQ(texts(bridge_search_candidates(exe, false)), shipped)
        << "release builds never look relative to the working directory";

    EXPECT_EQ(texts(bridge_search_candidates(std::nullopt, true)), working_directory);
    EXPECT_EQ(texts(bridge_search_candidates(std::filesystem::path("calidra"), true)),
              working_directory)
        << "an executable path without a directory gives no directory candidates";
    EXPECT_TRUE(bridge_search_candidates(std::nullopt, false).empty());
}

TEST(BridgeSearch, VerbatimPrefixIsStrippedOnce) {
    EXPECT_EQ(strip_verbatim_prefix(R"(\\?\C:\Calidra\x.exe)").string(), R"(C:\Calidra\x.exe)");
    EXPECT_EQ(strip_verbatim_prefix(R"(\\?\\\?\x)").string(), R"(\\?\x)");
    EXPECT_EQ(strip_verbatim_prefix(R"(C:\\?\x)").string(), R"(C:\\?\x)");
    EXPECT_EQ(strip_verbatim_prefix("/usr/lib/calidra").string(), "/usr/lib/calidra");
    EXPECT_EQ(strip_verbatim_prefix("/tmp/\xFF").string(), "/tmp/\xEF\xBF\xBD");
}

TEST(BridgeSearch, ResourceCandidateComesFirstAndMayBeADirectory) {
    ScopedLogCapture log;
    TempDirectory temp;
    const auto resource = temp.path / "Calidra.SensorBridge";
    std::filesystem::create_directory(resource);
    std::ofstream(temp.path / "other");

    const auto found = find_bridge_executable(R"(\\?\)" + resource.string(), {temp.path / "other"});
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
    EXPECT_EQ(find_bridge_executable(std::nullopt, {temp.path / "a"}), std::nullopt);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[BRIDGE] Checking: " + (temp.path / "a").string(),
                               "[BRIDGE] Not found in any search path",
                           }));
}

}  // namespace
}  // namespace calidra::bridge
