#include <gtest/gtest.h>

#include "platform/bridge_locations.hpp"

namespace calidra::platform {
namespace {

std::vector<std::string> texts(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> result;
    for (const auto& path : paths)
        result.push_back(path.string());
    return result;
}

TEST(LinuxBridgeLocations, BesideTheProgramThenInTheBuildTreesFolder) {
    const std::vector<std::string> expected = {
        "/opt/calidra/bin/Calidra.SensorBridge",
        "/opt/calidra/bin/sensor-bridge/Calidra.SensorBridge",
    };
    for (const bool working_directory : {false, true}) {
        EXPECT_EQ(texts(bridge_search_candidates("/opt/calidra/bin/calidra", working_directory)),
                  expected)
            << "no Windows layouts and nothing relative to the working directory";
        EXPECT_TRUE(bridge_search_candidates(std::nullopt, working_directory).empty());
        EXPECT_TRUE(bridge_search_candidates("calidra", working_directory).empty())
            << "an executable path without a directory gives no candidates";
    }
}

TEST(LinuxBridgeLocations, PlainPathsAreValidTextAndKeepEveryOtherCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/usr/lib/calidra", "/usr/lib/calidra"},
        {R"(/tmp/\\?\x)", R"(/tmp/\\?\x)"},
        {R"(\\?\x)", R"(\\?\x)"},
        {"/tmp/\xFF", "/tmp/\xEF\xBF\xBD"},
    };
    for (const auto& [path, plain] : cases)
        EXPECT_EQ(plain_path(path).string(), plain) << path;
}

}  // namespace
}  // namespace calidra::platform
