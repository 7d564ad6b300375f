#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/linux/proc_parsers.hpp"
#include "sources/counter_rate.hpp"
#include "sources/sensor_source.hpp"
#include "sources/system_roots.hpp"
#include "sysfs/kernel_file.hpp"

namespace calidra::sensor_bridge {

// The processor as the kernel accounts for it: total and per-processor load from
// /proc/stat, per-processor clocks from cpufreq (else /proc/cpuinfo), and package power
// from the powercap RAPL energy counters, which only root may read on current kernels.
// Temperatures come from the processor's hwmon chip (HwmonSource).
class ProcessorSource final : public SensorSource {
  public:
    ProcessorSource(const SystemRoots& roots, HardwareIndex hardware, Catalog& catalog,
                    std::vector<std::string>& notes);

    bool empty() const { return !total_load_ && clocks_.empty() && packages_.empty(); }
    void sample(const Pass& pass, ReadingBatch& batch) override;

  private:
    struct CoreLoad {
        int cpu;
        SensorIndex sensor;
    };
    struct CoreClock {
        int cpu;
        SensorIndex sensor;
        std::optional<KernelFile> cpufreq;  // without it, the clock comes from /proc/cpuinfo
    };
    struct PackagePower {
        KernelFile energy;
        SensorIndex sensor;
        CounterRate rate;
    };

    void discover_loads(const SystemRoots& roots, HardwareIndex hardware, Catalog& catalog,
                        std::vector<std::string>& notes);
    void discover_clocks(const SystemRoots& roots, HardwareIndex hardware, Catalog& catalog);
    void discover_packages(const SystemRoots& roots, HardwareIndex hardware, Catalog& catalog,
                           std::vector<std::string>& notes);
    void sample_loads(ReadingBatch& batch);
    void sample_clocks(ReadingBatch& batch);

    std::optional<KernelFile> stat_;
    std::vector<char> stat_buffer_;
    std::optional<SensorIndex> total_load_;
    std::vector<CoreLoad> core_loads_;
    std::map<int, procfs::CpuTimes> previous_times_;

    std::optional<KernelFile> cpuinfo_;
    std::vector<char> cpuinfo_buffer_;
    std::vector<CoreClock> clocks_;

    std::vector<PackagePower> packages_;
};

// The processor's model name from /proc/cpuinfo; "CPU" when it gives none.
std::string processor_brand(const SystemRoots& roots);

}  // namespace calidra::sensor_bridge
