#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Parsers for the kernel's processor files; pure functions so captured files from real
// machines can serve as test fixtures.
namespace calidra::procfs {

struct CpuTimes {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
};

// The per-processor "cpuN" lines of /proc/stat, keyed by N. Offline processors have no
// line; malformed lines are skipped.
std::map<int, CpuTimes> parse_proc_stat(std::string_view text);

struct CpuInfoEntry {
    std::optional<double> mhz;
    std::string model_name;
};

// The "processor", "cpu MHz" and "model name" fields of /proc/cpuinfo, keyed by processor.
std::map<int, CpuInfoEntry> parse_cpuinfo(std::string_view text);

// A kernel CPU list such as "0-3,8,10-11"; nothing when the text is malformed.
std::optional<std::vector<int>> parse_cpu_list(std::string_view text);

// Percent busy between two samples; 0 when there is no time between them or the counters
// went backwards (a processor that went offline and came back restarts its counters).
float usage_between(const CpuTimes& before, const CpuTimes& after);

}  // namespace calidra::procfs
