// NVIDIA cards through the stand-in NVML library, loaded by the bridge's own dlopen: cards
// that sleep, fields the driver refuses, a card lost while the bridge runs, and no library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "fixture_tree.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;
using testing_support::FixtureTree;
using testing_support::NvmlStandIn;
using testing_support::values_by_id;
using namespace std::chrono_literals;

constexpr auto kDesktopCard = "0000:01:00.0";
constexpr auto kLaptopCard = "0000:02:00.0";  // runtime-suspended in the fixture
// Relative to the fixture root; rewriting it moves the card between suspended and active as the
// bridge sees it.
constexpr auto kLaptopCardStatus =
    "sys/devices/pci0000:00/0000:00:1c.0/0000:02:00.0/power/runtime_status";

std::string read_file(const fs::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Matches on the gpu-nvidia-{bus id}- prefix, so every sensor of the card is found whatever its
// suffix.
std::vector<std::string> ids_of_card(const SensorSet& sensors, const std::string& card) {
    std::vector<std::string> ids;
    for (const auto& sensor : sensors.catalog().sensors()) {
        if (sensor.id.starts_with("gpu-nvidia-" + card + "-")) ids.push_back(sensor.id);
    }
    return ids;
}

bool has_reading_of_card(const std::map<std::string, double>& values, const std::string& card) {
    return std::any_of(values.begin(), values.end(), [&](const auto& entry) {
        return entry.first.starts_with("gpu-nvidia-" + card + "-");
    });
}

class NvmlGpus : public ::testing::Test {
  protected:
    // Members are initialized before the constructor body runs, so tree and nvml already exist
    // here; each test starts from the fixture's own script.
    NvmlGpus() { nvml.script(read_file(tree.root() / "nvml-stand-in.txt")); }

    const FixtureTree tree{"gpu-workstation"};
    const NvmlStandIn nvml;
    const SteadyTime start{};
};

TEST_F(NvmlGpus, ASuspendedCardIsAskedNothingUntilItWakes) {
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    // Offered all the same, under the name sysfs gives, so the page has it once it wakes.
    EXPECT_EQ(ids_of_card(sensors, kLaptopCard).size(), 7U);
    // Three passes one second apart, none of which may produce a reading for the card.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_FALSE(has_reading_of_card(values_by_id(sensors, sensors.sample(start + pass * 1s)),
                                         kLaptopCard));
    EXPECT_EQ(nvml.calls(kLaptopCard), 0U);
    // Nor is a card that another driver holds (vfio-pci, for a virtual machine).
    EXPECT_EQ(nvml.calls("0000:03:00.0"), 0U);
    EXPECT_TRUE(ids_of_card(sensors, "0000:03:00.0").empty());

    // Written in place through FixtureTree::write, so the bridge's next pass sees the card active.
    tree.write(kLaptopCardStatus, "active\n");
    const auto awake = values_by_id(sensors, sensors.sample(start + 3s));
    EXPECT_EQ(awake.at("gpu-nvidia-0000:02:00.0-temp-core"), 48.0);
    EXPECT_FALSE(awake.contains("gpu-nvidia-0000:02:00.0-power"));  // not scripted: unsupported

    // The test expects a card that is suspending to be left alone just as a suspended one is.
    tree.write(kLaptopCardStatus, "suspending\n");
    // Taken after the card is marked suspending and before the next pass, so any NVML call in that
    // pass would raise the count.
    const auto calls_while_awake = nvml.calls(kLaptopCard);
    EXPECT_FALSE(
        has_reading_of_card(values_by_id(sensors, sensors.sample(start + 4s)), kLaptopCard));
    EXPECT_EQ(nvml.calls(kLaptopCard), calls_while_awake);
}

TEST_F(NvmlGpus, AFieldErrorSkipsTheFieldAndALostCardDropsOutAlone) {
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    const std::string power = "gpu-nvidia-0000:01:00.0-power";
    const std::string temperature = "gpu-nvidia-0000:01:00.0-temp-core";
    EXPECT_EQ(values_by_id(sensors, sensors.sample(start)).at(power), 231.5);

    // Power now answers NVML error 999 while temperature changes to 63, so the same pass shows the
    // failing field skipped and the card's other fields still read.
    nvml.add("0000:01:00.0 power-mw error 999\n0000:01:00.0 temperature 63");
    auto values = values_by_id(sensors, sensors.sample(start + 1s));
    EXPECT_FALSE(values.contains(power));
    EXPECT_EQ(values.at(temperature), 63.0);

    nvml.add("0000:01:00.0 lost");
    values = values_by_id(sensors, sensors.sample(start + 2s));
    EXPECT_FALSE(has_reading_of_card(values, kDesktopCard));
    // A sensor of another card, read in the same pass, shows that only the lost card dropped out.
    EXPECT_TRUE(values.contains("gpu-xe-0000:06:00.0-temp-core"));
    // A lost card is not asked again: every call would fail the same way.
    const auto calls_when_lost = nvml.calls(kDesktopCard);
    sensors.sample(start + 3s);
    EXPECT_EQ(nvml.calls(kDesktopCard), calls_when_lost);
}

TEST_F(NvmlGpus, WithoutAUsableLibraryTheBridgeCarriesOnWithoutNvidiaSensors) {
    const fs::path untrusted = tree.root() / "untrusted-nvml";
    fs::create_directories(untrusted);
    fs::copy_file(fs::path(CALIDRA_NVML_STAND_IN_DIR) / "libnvidia-ml.so.1",
                  untrusted / "libnvidia-ml.so.1");
    ::chmod(untrusted.c_str(), 0777);

    struct Case {
        fs::path nvml_dir;
        std::string init_line;
        std::string note;
    };
    // The first two cases add an empty line, which changes nothing; the third makes nvmlInit_v2
    // return 9, which the note expects to be reported as Driver Not Loaded.
    const std::vector<Case> cases{
        {tree.root() / "no-such-dir", "", "cannot be read"},
        {untrusted, "", "is writable by another user; not loaded"},
        {CALIDRA_NVML_STAND_IN_DIR, "init error 9", "nvmlInit_v2 failed: Driver Not Loaded"},
    };
    for (const auto& [nvml_dir, init_line, note] : cases) {
        // add keeps earlier lines, so an init error added here would also hold for any later case;
        // it is added only in the last one.
        nvml.add(init_line);
        auto roots = tree.roots();
        // Only the NVML directory is redirected; sysfs and the other roots still come from the
        // copy, so the other sensors are still found.
        roots.nvml_dir = nvml_dir;
        auto sensors = SensorSet::discover(roots, [] {});
        EXPECT_TRUE(ids_of_card(sensors, kDesktopCard).empty()) << note;
        // The rest of the bridge still produces readings without NVML.
        EXPECT_FALSE(values_by_id(sensors, sensors.sample(start)).empty()) << note;
        const auto& notes = sensors.notes();
        // Exactly one note must carry both the common unavailability text and this case's reason,
        // so each discovery reports the reason once.
        const auto matching = std::count_if(notes.begin(), notes.end(), [&](const auto& line) {
            return line.find("NVML is not available") != std::string::npos &&
                   line.find(note) != std::string::npos;
        });
        EXPECT_EQ(matching, 1) << note;
    }
}

}  // namespace
}  // namespace calidra::sensor_bridge
