#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "common/linux/proc_parsers.hpp"
#include "platform/system_info.hpp"

namespace calidra::platform {

// Processor load from /proc/stat deltas, clocks from cpufreq (else /proc/cpuinfo), brand
// from /proc/cpuinfo. The roots are parameters so captured trees can stand in for a machine.
class LinuxSystemInfo final : public SystemInfo {
  public:
    explicit LinuxSystemInfo(std::filesystem::path procfs_root = "/proc",
                             std::filesystem::path sysfs_root = "/sys");

    void refresh() override;
    std::vector<LogicalProcessor> processors() const override;

  private:
    std::filesystem::path procfs_root_;
    std::filesystem::path sysfs_root_;
    // Present processors, offline ones included, so the set never changes under a
    // running sampler; an offline processor simply reads 0.
    std::vector<int> cpu_ids_;
    std::map<int, procfs::CpuTimes> previous_times_;
    std::vector<LogicalProcessor> processors_;
};

}  // namespace calidra::platform
