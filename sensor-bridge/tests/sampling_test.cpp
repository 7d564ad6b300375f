// How readings behave from pass to pass when the machine changes under a running bridge.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <vector>

#include "fixture_tree.hpp"

namespace calidra::sensor_bridge {
namespace {

using testing_support::FixtureTree;
using testing_support::values_by_id;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Searches the discovery catalog, not a pass's readings, so it tells a sensor that exists but
// produced no value apart from one that was never found.
bool discovered(const SensorSet& sensors, const std::string& id) {
    for (const auto& sensor : sensors.catalog().sensors()) {
        if (sensor.id == id) return true;
    }
    return false;
}

// The path is relative to the fixture root and ends in a slash, so it serves both tree.write and
// tree.root() / kBoardChip, and a file name can be appended directly.
constexpr auto kBoardChip = "sys/devices/platform/nct6775.2592/hwmon/hwmon2/";
constexpr auto kBoardCpuTemp = "board-nct6687-nct6775.2592-temp1";

// Value files hold thousandths, so "46500\n" reads as 46.5. An empty file drops only this sensor
// for that pass, while fan1-cpu on the same chip is still read, and the sensor comes back on the
// next pass once the file holds a number again.
TEST(Sampling, AFileThatStopsAnsweringIsLeftOutAndReadAgainWhenItReturns) {
    const FixtureTree tree("faulty-tree");
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    // Passes are stamped at offsets from a zero time point, one second apart.
    const SteadyTime start{};
    EXPECT_EQ(values_by_id(sensors, sensors.sample(start)).at(kBoardCpuTemp), 45.0);

    tree.write(std::string(kBoardChip) + "temp1_input", "");
    const auto while_gone = values_by_id(sensors, sensors.sample(start + 1s));
    EXPECT_FALSE(while_gone.contains(kBoardCpuTemp));
    EXPECT_TRUE(while_gone.contains("board-nct6687-nct6775.2592-fan1-cpu"));

    tree.write(std::string(kBoardChip) + "temp1_input", "46500\n");
    EXPECT_EQ(values_by_id(sensors, sensors.sample(start + 2s)).at(kBoardCpuTemp), 46.5);
}

TEST(Sampling, FilesThatNeverAnswerStayDiscoveredButNeverReadOut) {
    const FixtureTree tree("faulty-tree");
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    const SteadyTime start{};
    // Three passes show that a file failing every time is never evicted from the catalog and never
    // starts yielding a value.
    for (int pass = 0; pass < 3; ++pass) {
        const auto values = values_by_id(sensors, sensors.sample(start + pass * 1s));
        // An empty answer and text that is no number.
        for (const auto* id :
             {"board-nct6687-nct6775.2592-temp2", "board-nct6687-nct6775.2592-temp4"}) {
            EXPECT_TRUE(discovered(sensors, id)) << id;
            EXPECT_FALSE(values.contains(id)) << id;
        }
    }
}

// What stands where an attribute should be but is no regular file is never read: a FIFO
// without a writer would block a plain open, and the bridge with it, for good.
TEST(Sampling, AnythingButARegularFileIsLeftOutWithoutWaiting) {
    const FixtureTree tree("faulty-tree");
    const auto chip = tree.root() / kBoardChip;
    for (const auto* file : {"temp2_input", "temp1_label"}) {
        // The fixture file is removed first because mkfifo fails on a path that already exists.
        fs::remove(chip / file);
        ASSERT_EQ(::mkfifo((chip / file).c_str(), 0600), 0) << file;
    }
    // A hung open must fail this test, not hang the whole test program.
    auto passes = std::async(std::launch::async, [&tree] {
        auto sensors = SensorSet::discover(tree.roots(), [] {});
        sensors.sample(SteadyTime{});
        auto values = values_by_id(sensors, sensors.sample(SteadyTime{} + 1s));
        return std::pair(std::move(sensors), std::move(values));
    });
    if (passes.wait_for(20s) != std::future_status::ready) {
        std::fputs("discovery or a pass blocked on a FIFO\n", stderr);
        // Abort rather than a failed expectation: the future returned by std::async waits for its
        // thread when destroyed, so returning from the test would hang anyway.
        std::abort();
    }
    const auto [sensors, values] = passes.get();
    // The FIFO and the directory (temp3_input) where values should be are not sensors.
    for (const auto* id : {"board-nct6687-nct6775.2592-temp2", "board-nct6687-nct6775.2592-temp3"})
        EXPECT_FALSE(discovered(sensors, id)) << id;
    // The unopenable FIFO is recorded in the notes as its full path followed by ": cannot be
    // opened".
    const auto& notes = sensors.notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        (chip / "temp2_input").string() + ": cannot be opened"),
              notes.end());
    // Without its label a sensor is still read.
    EXPECT_EQ(values.at(kBoardCpuTemp), 45.0);
}

// A value file longer than the read buffer is malformed: the part that fits would read as
// a different number.
TEST(Sampling, AValueThatDoesNotFitTheReadIsLeftOut) {
    // An empty value means the sensor must be missing from that pass.
    struct Case {
        std::string content;
        std::optional<double> value;
    };
    // The rejected contents are 47 and 46 bytes long and the accepted one 31, so the accepted case
    // also shows that leading blanks before the number are skipped.
    const std::vector<Case> cases = {
        {"42000" + std::string(40, ' ') + "x\n", std::nullopt},
        {"42000" + std::string(40, '0') + "\n", std::nullopt},
        {std::string(25, ' ') + "46500\n", 46.5},
    };
    const FixtureTree tree("faulty-tree");
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    auto time = SteadyTime{};
    for (const auto& c : cases) {
        tree.write(std::string(kBoardChip) + "temp1_input", c.content);
        // Each case is read on its own pass, one second after the last.
        const auto values = values_by_id(sensors, sensors.sample(time += 1s));
        EXPECT_EQ(values.contains(kBoardCpuTemp), c.value.has_value()) << c.content;
        // Checking contains again keeps at() from throwing when the expectation above has already
        // failed.
        if (c.value && values.contains(kBoardCpuTemp)) {
            EXPECT_EQ(values.at(kBoardCpuTemp), *c.value);
        }
    }
}

TEST(Sampling, ASuspendedDeviceIsNotReadUntilItWakes) {
    const FixtureTree tree("faulty-tree");
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    const std::vector<std::string> gpu_ids{
        "gpu-amdgpu-0000:01:00.0-temp-core", "gpu-amdgpu-0000:01:00.0-power",
        "gpu-amdgpu-0000:01:00.0-load-core", "gpu-amdgpu-0000:01:00.0-clock-core"};
    const SteadyTime start{};
    // In the fixture the card starts suspended: its four sensors are discovered, yet the first
    // pass reads none of them.
    const auto asleep = values_by_id(sensors, sensors.sample(start));
    for (const auto& id : gpu_ids) {
        EXPECT_TRUE(discovered(sensors, id)) << id;
        EXPECT_FALSE(asleep.contains(id)) << id;
    }

    // Marking the device active is enough for the very next pass to read every one of them.
    tree.write("sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0/power/runtime_status", "active\n");
    const auto awake = values_by_id(sensors, sensors.sample(start + 1s));
    for (const auto& id : gpu_ids)
        EXPECT_TRUE(awake.contains(id)) << id;
    EXPECT_EQ(awake.at("gpu-amdgpu-0000:01:00.0-clock-core"), 300.0);
}

TEST(Sampling, ASlowDriveIsReadEveryTenthPassAndCarriesItsValueBetween) {
    const FixtureTree tree("intel-laptop");
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    const std::string drive_temp = "storage-drivetemp-0:0:0:0-temp1";
    const std::string cpu_temp = "cpu-coretemp-coretemp.0-temp1";
    const SteadyTime start{};
    EXPECT_EQ(values_by_id(sensors, sensors.sample(start)).at(drive_temp), 34.0);

    tree.write(
        "sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/hwmon/hwmon3/"
        "temp1_input",
        "36000\n");
    tree.write("sys/devices/platform/coretemp.0/hwmon/hwmon4/temp1_input", "70000\n");
    // Passes one to nine keep the drive at its first value of 34 although its file now says 36,
    // while the CPU temperature picks up 70 on every pass, so only the drive is held back.
    for (int pass = 1; pass < 10; ++pass) {
        const auto values = values_by_id(sensors, sensors.sample(start + pass * 1s));
        EXPECT_EQ(values.at(drive_temp), 34.0) << "pass " << pass;
        EXPECT_EQ(values.at(cpu_temp), 70.0) << "pass " << pass;
    }
    // At the tenth pass, ten seconds in here, the drive file is read again.
    EXPECT_EQ(values_by_id(sensors, sensors.sample(start + 10s)).at(drive_temp), 36.0);
}

TEST(Sampling, RatesNeedTwoPassesAndSkipAGapInTheirCounters) {
    const FixtureTree tree("amd-desktop");
    auto sensors = SensorSet::discover(tree.roots(), [] {});
    const std::string read_rate = "storage-block-0000:01:00.0-read";
    const SteadyTime start{};
    // On the first pass none of the three rates has an earlier count to compare with, so each one
    // is missing.
    const auto first = values_by_id(sensors, sensors.sample(start));
    for (const auto* id :
         {"cpu-load-total", "cpu-power-package", "storage-block-0000:01:00.0-read"})
        EXPECT_FALSE(first.contains(id)) << id;

    const auto stat_file =
        "sys/devices/pci0000:00/0000:00:01.1/0000:01:00.0/nvme/nvme0/nvme0n1/stat";
    // An unparsable stat file drops the read rate for that pass.
    tree.write(stat_file, "garbled");
    EXPECT_FALSE(values_by_id(sensors, sensors.sample(start + 1s)).contains(read_rate));
    tree.advance();
    // The first count after the gap starts the rate again rather than spanning the gap.
    EXPECT_FALSE(values_by_id(sensors, sensors.sample(start + 2s)).contains(read_rate));
    // No advance comes between the passes at two and three seconds, so the rate over that second
    // is 0.
    EXPECT_EQ(values_by_id(sensors, sensors.sample(start + 3s)).at(read_rate), 0.0);
}

}  // namespace
}  // namespace calidra::sensor_bridge
