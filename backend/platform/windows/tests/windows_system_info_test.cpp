/*
 * Tests processor usage: the arithmetic of processor_usage_between on fixed samples, and
 * WindowsSystemInfo's per-processor readings on the machine running the test.
 */
#include <windows.h>

#include "platform/windows/windows_system_info.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace calidra::platform {
namespace {

TEST(WindowsSystemInfo, UsageIsTheBusyShareOfKernelAndUserTime) {
    struct Case {
        ProcessorTimes before;
        ProcessorTimes after;
        float usage;
    };
    // Kernel time includes idle time: 100 kernel (50 of it idle) and 100 user is 75 % busy.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {50, 100, 100}, 75.0F},      {{1000, 2000, 3000}, {1100, 2100, 3000}, 0.0F},
        {{0, 0, 0}, {0, 40, 60}, 100.0F},        {{10, 20, 30}, {10, 20, 30}, 0.0F},
        {{100, 200, 300}, {50, 250, 350}, 0.0F}, {{0, 0, 0}, {90, 50, 0}, 0.0F},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(processor_usage_between(c.before, c.after), c.usage)
            << c.after.idle << " " << c.after.kernel << " " << c.after.user;
    }
}

TEST(WindowsSystemInfo, EveryLogicalProcessorReportsLoadClockAndBrand) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    WindowsSystemInfo info;
    info.refresh();
    // A single refresh has no earlier sample to compare with.
    EXPECT_EQ(info.processors().at(0).usage, 0.0F) << "one sample gives no load yet";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    info.refresh();

    const auto processors = info.processors();
    // One entry per logical processor, as GetSystemInfo counts them.
    ASSERT_EQ(processors.size(), system.dwNumberOfProcessors);
    for (const auto& processor : processors) {
        EXPECT_GE(processor.usage, 0.0F);
        EXPECT_LE(processor.usage, 100.0F);
        EXPECT_GT(processor.frequency_mhz, 0U);
        EXPECT_FALSE(processor.brand.empty());
        // The brand text carries no trailing space.
        EXPECT_NE(processor.brand.back(), ' ');
    }
}

}  // namespace
}  // namespace calidra::platform
