#pragma once

#include <cstdint>
#include <vector>

#include "platform/system_info.hpp"

namespace calidra::platform {

// A logical processor's running time counters, in 100-nanosecond units. As Windows counts
// them, kernel time includes idle time.
struct ProcessorTimes {
    std::uint64_t idle = 0;
    std::uint64_t kernel = 0;
    std::uint64_t user = 0;
};

// Percent of the time between two samples that the processor was busy; 0 when no time
// passed or the counters went backwards.
float processor_usage_between(const ProcessorTimes& before, const ProcessorTimes& after);

// Load from the kernel's per-processor times (NtQuerySystemInformation), the current clock
// from the power manager (CallNtPowerInformation), the brand from the registry. Covers the
// processors of the program's processor group, which are all of them up to 64.
class WindowsSystemInfo final : public SystemInfo {
  public:
    WindowsSystemInfo();

    void refresh() override;
    std::vector<LogicalProcessor> processors() const override;

  private:
    std::vector<ProcessorTimes> previous_times_;
    std::vector<LogicalProcessor> processors_;
};

}  // namespace calidra::platform
