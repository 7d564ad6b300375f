#include "sources/processor_source.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "units.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;

// Large enough for /proc/cpuinfo of a few hundred processors; used once, at discovery.
constexpr std::size_t kDiscoveryReadSize = 1 << 20;
// Counters grow by a few digits over a machine's uptime; the per-pass buffers leave room.
constexpr std::size_t kPassBufferSlack = 4096;

// The lines at the start of `text` that end in a line feed; a line cut short by the read
// buffer would parse as a smaller number.
std::string_view whole_lines(std::string_view text) {
    const auto last = text.rfind('\n');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// Opens a procfs table and reads it once, sizing the buffer that later passes read into.
std::optional<KernelFile> open_table(const fs::path& path, std::vector<char>& pass_buffer,
                                     std::string& first_text) {
    auto file = KernelFile::open(path);
    if (!file) return std::nullopt;
    std::vector<char> buffer(kDiscoveryReadSize);
    const auto text = file->read(buffer);
    if (!text) return std::nullopt;
    first_text = std::string(whole_lines(*text));
    pass_buffer.resize(2 * text->size() + kPassBufferSlack);
    return file;
}

void add_times(procfs::CpuTimes& sum, const procfs::CpuTimes& part) {
    sum.busy += part.busy;
    sum.total += part.total;
}

std::string core_id(std::string_view kind, int cpu) {
    return "cpu-" + std::string(kind) + "-" + std::to_string(cpu);
}

std::string core_name(int cpu, std::string_view kind) {
    return "CPU Core #" + std::to_string(cpu + 1) + " " + std::string(kind);
}

// "intel-rapl:0", not its sub-zones "intel-rapl:0:0".
std::optional<unsigned> rapl_package_zone(std::string_view name) {
    constexpr std::string_view kPrefix = "intel-rapl:";
    if (!name.starts_with(kPrefix)) return std::nullopt;
    const auto digits = name.substr(kPrefix.size());
    unsigned zone = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), zone);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return zone;
}

}  // namespace

ProcessorSource::ProcessorSource(const SystemRoots& roots, HardwareIndex hardware, Catalog& catalog,
                                 std::vector<std::string>& notes) {
    discover_loads(roots, hardware, catalog, notes);
    discover_clocks(roots, hardware, catalog);
    discover_packages(roots, hardware, catalog, notes);
}

void ProcessorSource::discover_loads(const SystemRoots& roots, HardwareIndex hardware,
                                     Catalog& catalog, std::vector<std::string>& notes) {
    std::string text;
    stat_ = open_table(roots.procfs / "stat", stat_buffer_, text);
    const auto times = procfs::parse_proc_stat(text);
    if (times.empty()) {
        notes.push_back((roots.procfs / "stat").string() + ": no processor statistics to read");
        stat_.reset();
        return;
    }
    total_load_ = catalog.add_sensor(hardware, "cpu-load-total", "CPU Total Load",
                                     protocol::SensorType::load);
    for (const auto& [cpu, cpu_times] : times) {
        core_loads_.push_back(
            {cpu, catalog.add_sensor(hardware, core_id("load", cpu), core_name(cpu, "Load"),
                                     protocol::SensorType::load)});
    }
}

void ProcessorSource::discover_clocks(const SystemRoots& roots, HardwareIndex hardware,
                                      Catalog& catalog) {
    std::map<int, procfs::CpuInfoEntry> cpuinfo;
    for (const auto& load : core_loads_) {
        const auto cpufreq_path = roots.sysfs / "devices/system/cpu" /
                                  ("cpu" + std::to_string(load.cpu)) / "cpufreq/scaling_cur_freq";
        auto cpufreq = KernelFile::open(cpufreq_path);
        if (!cpufreq) {
            if (!cpuinfo_) {
                std::string text;
                cpuinfo_ = open_table(roots.procfs / "cpuinfo", cpuinfo_buffer_, text);
                cpuinfo = procfs::parse_cpuinfo(text);
            }
            const auto entry = cpuinfo.find(load.cpu);
            if (entry == cpuinfo.end() || !entry->second.mhz) continue;
        }
        clocks_.push_back(
            {load.cpu,
             catalog.add_sensor(hardware, core_id("clock", load.cpu), core_name(load.cpu, "Clock"),
                                protocol::SensorType::clock),
             std::move(cpufreq)});
    }
}

void ProcessorSource::discover_packages(const SystemRoots& roots, HardwareIndex hardware,
                                        Catalog& catalog, std::vector<std::string>& notes) {
    std::vector<std::pair<unsigned, fs::path>> zones;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(roots.sysfs / "class/powercap", error)) {
        const auto zone = rapl_package_zone(entry.path().filename().string());
        const auto name = zone ? read_attribute_text(entry.path() / "name") : std::nullopt;
        if (name && name->starts_with("package")) zones.emplace_back(*zone, entry.path());
    }
    std::sort(zones.begin(), zones.end());
    for (const auto& [zone, dir] : zones) {
        auto energy = KernelFile::open(dir / "energy_uj");
        if (!energy) {
            notes.push_back((dir / "energy_uj").string() +
                            ": cannot be opened (RAPL energy counters need root)");
            continue;
        }
        std::optional<std::uint64_t> wrap_range;
        if (const auto range = KernelFile::open(dir / "max_energy_range_uj")) {
            if (const auto value = range->read_integer(); value && *value > 0)
                wrap_range = static_cast<std::uint64_t>(*value);
        }
        const auto suffix = zone == 0 ? std::string() : "-" + std::to_string(zone);
        const auto name = zone == 0 ? std::string("CPU Package Power")
                                    : "CPU Package #" + std::to_string(zone + 1) + " Power";
        const auto sensor = catalog.add_sensor(hardware, "cpu-power-package" + suffix, name,
                                               protocol::SensorType::power);
        packages_.push_back({std::move(*energy), sensor, CounterRate(wrap_range)});
    }
}

void ProcessorSource::sample(const Pass& pass, ReadingBatch& batch) {
    sample_loads(batch);
    sample_clocks(batch);
    for (auto& package : packages_) {
        const auto energy = package.energy.read_integer();
        if (!energy || *energy < 0) {
            package.rate.forget();
            continue;
        }
        const auto microjoules_per_second =
            package.rate.update(static_cast<std::uint64_t>(*energy), pass.time);
        if (microjoules_per_second)
            batch.add(package.sensor, to_sensor_unit(RawUnit::microjoule, *microjoules_per_second));
    }
}

void ProcessorSource::sample_loads(ReadingBatch& batch) {
    if (!stat_) return;
    const auto text = stat_->read(stat_buffer_);
    auto times =
        text ? procfs::parse_proc_stat(whole_lines(*text)) : std::map<int, procfs::CpuTimes>{};
    // The total covers the processors read in both passes, so one going offline in between
    // does not look like the counters ran backwards.
    procfs::CpuTimes total_before;
    procfs::CpuTimes total_now;
    bool any = false;
    for (const auto& load : core_loads_) {
        const auto now = times.find(load.cpu);
        const auto before = previous_times_.find(load.cpu);
        if (now == times.end() || before == previous_times_.end()) continue;
        batch.add(load.sensor, procfs::usage_between(before->second, now->second));
        add_times(total_before, before->second);
        add_times(total_now, now->second);
        any = true;
    }
    if (any) batch.add(*total_load_, procfs::usage_between(total_before, total_now));
    previous_times_ = std::move(times);
}

void ProcessorSource::sample_clocks(ReadingBatch& batch) {
    std::map<int, procfs::CpuInfoEntry> cpuinfo;
    if (cpuinfo_) {
        if (const auto text = cpuinfo_->read(cpuinfo_buffer_))
            cpuinfo = procfs::parse_cpuinfo(whole_lines(*text));
    }
    for (const auto& clock : clocks_) {
        if (clock.cpufreq) {
            if (const auto khz = clock.cpufreq->read_integer())
                batch.add(clock.sensor,
                          to_sensor_unit(RawUnit::kilohertz, static_cast<double>(*khz)));
            continue;
        }
        const auto entry = cpuinfo.find(clock.cpu);
        if (entry != cpuinfo.end() && entry->second.mhz)
            batch.add(clock.sensor, to_sensor_unit(RawUnit::megahertz, *entry->second.mhz));
    }
}

std::string processor_brand(const SystemRoots& roots) {
    std::vector<char> buffer;
    std::string text;
    if (open_table(roots.procfs / "cpuinfo", buffer, text)) {
        for (const auto& [cpu, entry] : procfs::parse_cpuinfo(text)) {
            if (!entry.model_name.empty()) return entry.model_name;
        }
    }
    return "CPU";
}

}  // namespace calidra::sensor_bridge
