#include "platform/linux/linux_system_info.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "platform/linux/text_files.hpp"

namespace calidra::platform {
namespace {

std::vector<int> discover_cpu_ids(const std::filesystem::path& procfs_root,
                                  const std::filesystem::path& sysfs_root) {
    if (const auto present = read_text_file(sysfs_root / "devices/system/cpu/present")) {
        if (auto ids = procfs::parse_cpu_list(*present)) return *ids;
    }
    std::vector<int> ids;
    if (const auto stat = read_text_file(procfs_root / "stat")) {
        for (const auto& [id, times] : procfs::parse_proc_stat(*stat))
            ids.push_back(id);
    }
    return ids;
}

std::optional<std::uint64_t> cpufreq_mhz(const std::filesystem::path& sysfs_root, int cpu) {
    const auto path = sysfs_root / "devices/system/cpu" / ("cpu" + std::to_string(cpu)) /
                      "cpufreq/scaling_cur_freq";
    const auto text = read_text_file(path);
    if (!text) return std::nullopt;
    try {
        const auto khz = std::stoull(*text);
        return (khz + 500) / 1000;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(std::filesystem::path procfs_root,
                                 std::filesystem::path sysfs_root)
    : procfs_root_(std::move(procfs_root)),
      sysfs_root_(std::move(sysfs_root)),
      cpu_ids_(discover_cpu_ids(procfs_root_, sysfs_root_)),
      processors_(cpu_ids_.size()) {}

void LinuxSystemInfo::refresh() {
    const auto stat = read_text_file(procfs_root_ / "stat");
    auto times = stat ? procfs::parse_proc_stat(*stat) : std::map<int, procfs::CpuTimes>{};
    const auto cpuinfo_text = read_text_file(procfs_root_ / "cpuinfo");
    const auto cpuinfo =
        cpuinfo_text ? procfs::parse_cpuinfo(*cpuinfo_text) : std::map<int, procfs::CpuInfoEntry>{};

    for (std::size_t i = 0; i < cpu_ids_.size(); ++i) {
        const int cpu = cpu_ids_[i];
        auto& processor = processors_[i];

        const auto now = times.find(cpu);
        const auto before = previous_times_.find(cpu);
        processor.usage = (now != times.end() && before != previous_times_.end())
                              ? procfs::usage_between(before->second, now->second)
                              : 0.0F;

        const auto info = cpuinfo.find(cpu);
        if (const auto mhz = cpufreq_mhz(sysfs_root_, cpu)) {
            processor.frequency_mhz = *mhz;
        } else if (info != cpuinfo.end() && info->second.mhz && *info->second.mhz >= 0) {
            processor.frequency_mhz = static_cast<std::uint64_t>(std::llround(*info->second.mhz));
        } else {
            processor.frequency_mhz = 0;
        }
        // An offline processor is missing from cpuinfo; it keeps the brand it had.
        if (info != cpuinfo.end() && !info->second.model_name.empty()) {
            processor.brand = info->second.model_name;
        } else if (processor.brand.empty() && !cpuinfo.empty()) {
            processor.brand = cpuinfo.begin()->second.model_name;
        }
    }
    previous_times_ = std::move(times);
}

std::vector<LogicalProcessor> LinuxSystemInfo::processors() const {
    return processors_;
}

std::unique_ptr<SystemInfo> make_system_info() {
    return std::make_unique<LinuxSystemInfo>();
}

}  // namespace calidra::platform
