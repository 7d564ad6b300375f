#include "platform/linux/linux_system_info.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/linux/proc_parsers.hpp"

namespace calidra::platform {
namespace {

namespace fs = std::filesystem;

// A private copy of a captured machine, so a test can advance /proc/stat to its next sample.
class CapturedMachine {
  public:
    explicit CapturedMachine(const std::string& name)
        : root_(fs::path(testing::TempDir()) /
                ("calidra-" + name + "-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
        fs::remove_all(root_);
        fs::copy(fs::path(CALIDRA_FIXTURES_DIR) / name, root_, fs::copy_options::recursive);
    }
    ~CapturedMachine() { fs::remove_all(root_); }

    fs::path proc() const { return root_ / "proc"; }
    fs::path sys() const { return root_ / "sys"; }
    void advance_stat() const {
        fs::copy_file(proc() / "stat.next", proc() / "stat", fs::copy_options::overwrite_existing);
    }

  private:
    fs::path root_;
};

TEST(LinuxSystemInfo, LaptopLoadClockAndBrandFromCapturedFiles) {
    CapturedMachine machine("laptop");
    LinuxSystemInfo info(machine.proc(), machine.sys());
    info.refresh();
    machine.advance_stat();
    info.refresh();

    const auto processors = info.processors();
    ASSERT_EQ(processors.size(), 4U);
    const float expected_usage[] = {50.0F, 25.0F, 0.0F, 100.0F};
    // scaling_cur_freq is in kHz and wins over /proc/cpuinfo, rounded to whole MHz.
    const std::uint64_t expected_mhz[] = {3400, 800, 1800, 3400};
    for (std::size_t i = 0; i < processors.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(processors[i].usage, expected_usage[i]);
        EXPECT_EQ(processors[i].frequency_mhz, expected_mhz[i]);
        EXPECT_EQ(processors[i].brand, "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz");
    }
}

TEST(LinuxSystemInfo, OfflineProcessorAndBackwardCountersReadZero) {
    CapturedMachine machine("offline-cpu");
    LinuxSystemInfo info(machine.proc(), machine.sys());
    info.refresh();
    machine.advance_stat();
    info.refresh();

    const auto processors = info.processors();
    ASSERT_EQ(processors.size(), 4U) << "offline processors stay in the set";
    EXPECT_FLOAT_EQ(processors[0].usage, 20.0F);
    EXPECT_FLOAT_EQ(processors[1].usage, 0.0F) << "counters went backwards";
    EXPECT_FLOAT_EQ(processors[2].usage, 0.0F) << "offline";
    EXPECT_FLOAT_EQ(processors[3].usage, 25.0F);
    EXPECT_EQ(processors[0].frequency_mhz, 2445U) << "no cpufreq: /proc/cpuinfo";
    EXPECT_EQ(processors[2].frequency_mhz, 0U);
    EXPECT_EQ(processors[2].brand, "AMD EPYC 7763 64-Core Processor");
}

TEST(LinuxSystemInfo, FirstRefreshAndMissingFilesReadZeroWithoutFailing) {
    CapturedMachine machine("laptop");
    LinuxSystemInfo info(machine.proc(), machine.sys());
    info.refresh();
    for (const auto& processor : info.processors())
        EXPECT_EQ(processor.usage, 0.0F);

    fs::remove(machine.proc() / "stat");
    fs::remove(machine.proc() / "cpuinfo");
    fs::remove_all(machine.sys() / "devices/system/cpu/cpu0");
    info.refresh();
    const auto processors = info.processors();
    ASSERT_EQ(processors.size(), 4U);
    EXPECT_EQ(processors[0].usage, 0.0F);
    EXPECT_EQ(processors[0].frequency_mhz, 0U);
    EXPECT_EQ(processors[1].frequency_mhz, 800U);
}

TEST(LinuxSystemInfo, NoProcessorFilesAtAllGivesAnEmptySet) {
    LinuxSystemInfo info(fs::path(testing::TempDir()) / "no-such-proc",
                         fs::path(testing::TempDir()) / "no-such-sys");
    info.refresh();
    EXPECT_TRUE(info.processors().empty());
}

TEST(ProcParsers, CpuLists) {
    const struct {
        const char* text;
        std::optional<std::vector<int>> expected;
    } cases[] = {
        {"0-3\n", std::vector<int>{0, 1, 2, 3}},
        {"0,2-3,7", std::vector<int>{0, 2, 3, 7}},
        {"5", std::vector<int>{5}},
        {"", std::nullopt},
        {"3-1", std::nullopt},
        {"a-b", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(procfs::parse_cpu_list(c.text), c.expected) << c.text;
    }
}

TEST(ProcParsers, StatSkipsTheAggregateAndMalformedLines) {
    const auto times = procfs::parse_proc_stat(
        "cpu  1 2 3 4 5 6 7 8 9 10\n"
        "cpu0 10 0 10 70 10 0 0 0 5 5\n"
        "cpu1 garbage\n"
        "cpu2 1 2\n"
        "cpux 1 1 1 1 1\n");
    ASSERT_EQ(times.size(), 1U);
    // Guest time is already inside user time and must not count twice.
    EXPECT_EQ(times.at(0).total, 100U);
    EXPECT_EQ(times.at(0).busy, 20U);
}

}  // namespace
}  // namespace calidra::platform
