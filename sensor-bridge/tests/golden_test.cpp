// Runs discovery and two passes on each captured machine and compares what the bridge would
// send with tests/golden/{machine}.json. After an intended change, regenerate the files with
//   CALIDRA_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
// and review the difference with git diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "fixture_tree.hpp"
#include "monitor/messages.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::FixtureTree;

// Notes name files under the private copy; the copy's place is not part of the result.
json notes_without_root(const std::vector<std::string>& notes, const fs::path& root) {
    json result = json::array();
    for (auto note : notes) {
        if (const auto at = note.find(root.string()); at != std::string::npos)
            note.replace(at, root.string().size(), "{root}");
        result.push_back(note);
    }
    return result;
}

std::string file_text(const fs::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

json run_machine(const FixtureTree& tree) {
    // What NVML answers about the machine's NVIDIA cards, where it has any.
    const testing_support::NvmlStandIn nvml;
    nvml.script(file_text(tree.root() / "nvml-stand-in.txt"));
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    std::string discovery;
    append_discovery(discovery, sensors.catalog(), false, MessageStamp{});

    const SteadyTime start{};
    sensors.sample(start);
    tree.advance();
    std::string readings;
    append_readings(readings, sensors.catalog(), sensors.sample(start + std::chrono::seconds(1)),
                    MessageStamp{});
    return {{"discovery", json::parse(discovery)},
            {"secondPassReadings", json::parse(readings)["readings"]},
            {"notes", notes_without_root(sensors.notes(), tree.root())}};
}

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, DiscoveryAndReadingsMatchTheCheckedInFile) {
    const FixtureTree tree(GetParam());
    const auto actual = run_machine(tree);
    const auto golden_path =
        fs::path(CALIDRA_BRIDGE_GOLDEN_DIR) / (std::string(GetParam()) + ".json");

    if (std::getenv("CALIDRA_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden_path) << actual.dump(2) << '\n';
        GTEST_SKIP() << "rewrote " << golden_path;
    }
    std::ifstream golden_file(golden_path);
    ASSERT_TRUE(golden_file) << "missing " << golden_path;
    const auto expected = json::parse(golden_file);
    EXPECT_EQ(actual, expected) << "differences (JSON patch from the golden file):\n"
                                << json::diff(expected, actual).dump(2);
}

INSTANTIATE_TEST_SUITE_P(CapturedMachines, Golden,
                         ::testing::Values("amd-desktop", "intel-laptop", "faulty-tree",
                                           "gpu-workstation", "sentinel-board"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace calidra::sensor_bridge
