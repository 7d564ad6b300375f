/*
 * Samples the load, current clock and brand of each logical processor this process's group can
 * see. The constructor fixes the processor count and reads the brand once. Each refresh reads the
 * kernel's cumulative time counters and the power manager's clocks, computes load from the change
 * since the previous refresh, and keeps the new counters for the next one. The first refresh
 * therefore reports zero load.
 */
#include <windows.h>

#include "platform/windows/windows_system_info.hpp"

#include <powrprof.h>
#include <winternl.h>

#include <string>

#include "platform/windows/wide_text.hpp"

namespace calidra::platform {
namespace {

// What CallNtPowerInformation(ProcessorInformation) fills per processor; the SDK documents
// the layout but ships no declaration of it.
struct ProcessorPowerInformation {
    // Order and widths must match the records the power manager writes back to back; only
    // CurrentMhz is read.
    ULONG Number;
    ULONG MaxMhz;
    ULONG CurrentMhz;
    ULONG MhzLimit;
    ULONG MaxIdleState;
    ULONG CurrentIdleState;
};

std::size_t logical_processor_count() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

std::uint64_t counter(const LARGE_INTEGER& value) {
    return value.QuadPart < 0 ? 0 : static_cast<std::uint64_t>(value.QuadPart);
}

// Empty when the kernel will not tell.
std::vector<ProcessorTimes> read_processor_times(std::size_t count) {
    std::vector<SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION> raw(count);
    ULONG written = 0;
    const NTSTATUS status =
        NtQuerySystemInformation(SystemProcessorPerformanceInformation, raw.data(),
                                 static_cast<ULONG>(raw.size() * sizeof raw[0]), &written);
    if (status < 0) return {};
    std::vector<ProcessorTimes> times;
    // Keeps only records the kernel fully wrote: with count 8 and `written` covering 6 records, 6
    // times come back and refresh gives the last two a load of 0.
    for (std::size_t i = 0; i < count && (i + 1) * sizeof raw[0] <= written; ++i)
        times.push_back(
            {counter(raw[i].IdleTime), counter(raw[i].KernelTime), counter(raw[i].UserTime)});
    return times;
}

// Empty when the power manager will not tell.
std::vector<ProcessorPowerInformation> read_processor_clocks(std::size_t count) {
    std::vector<ProcessorPowerInformation> clocks(count);
    const LONG status =
        CallNtPowerInformation(ProcessorInformation, nullptr, 0, clocks.data(),
                               static_cast<ULONG>(clocks.size() * sizeof clocks[0]));
    // Any nonzero status makes refresh report a frequency of 0 for every processor.
    if (status != 0) return {};
    return clocks;
}

// Some vendors pad the name with blanks.
std::string processor_brand() {
    std::wstring name(256, L'\0');
    DWORD size = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     L"ProcessorNameString", RRF_RT_REG_SZ, nullptr, name.data(),
                     &size) != ERROR_SUCCESS) {
        return {};
    }
    // `size` comes back in bytes and counts the terminating null, which the loop below drops along
    // with trailing blanks; a value too long for the buffer fails the read and gives an empty
    // brand.
    name.resize(size / sizeof(wchar_t));
    while (!name.empty() && (name.back() == L'\0' || name.back() == L' '))
        name.pop_back();
    const auto first = name.find_first_not_of(L' ');
    return windows::narrow(first == std::wstring::npos ? L"" : name.substr(first));
}

}  // namespace

// Kernel time already holds idle time, so kernel plus user is the whole interval: idle 100→160,
// kernel 300→400, user 100→200 gives idle 60, total 200 and a load of 100·140/200 = 70.
float processor_usage_between(const ProcessorTimes& before, const ProcessorTimes& after) {
    if (after.idle < before.idle || after.kernel < before.kernel || after.user < before.user)
        return 0.0F;
    const auto idle = after.idle - before.idle;
    const auto total = (after.kernel - before.kernel) + (after.user - before.user);
    if (total == 0 || idle > total) return 0.0F;
    return static_cast<float>(100.0 * static_cast<double>(total - idle) /
                              static_cast<double>(total));
}

// Only processor 0's key is read, so every logical processor gets the same brand.
WindowsSystemInfo::WindowsSystemInfo() : processors_(logical_processor_count()) {
    const auto brand = processor_brand();
    for (auto& processor : processors_)
        processor.brand = brand;
}

void WindowsSystemInfo::refresh() {
    auto times = read_processor_times(processors_.size());
    const auto clocks = read_processor_clocks(processors_.size());
    for (std::size_t i = 0; i < processors_.size(); ++i) {
        auto& processor = processors_[i];
        processor.usage = i < times.size() && i < previous_times_.size()
                              ? processor_usage_between(previous_times_[i], times[i])
                              : 0.0F;
        processor.frequency_mhz = i < clocks.size() ? clocks[i].CurrentMhz : 0;
    }
    // Stored even when empty, so after a failed read the next refresh also reports 0 load instead
    // of a span across two intervals.
    previous_times_ = std::move(times);
}

std::vector<LogicalProcessor> WindowsSystemInfo::processors() const {
    return processors_;
}

std::unique_ptr<SystemInfo> make_system_info() {
    return std::make_unique<WindowsSystemInfo>();
}

}  // namespace calidra::platform
