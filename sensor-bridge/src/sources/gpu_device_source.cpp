#include "sources/gpu_device_source.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "units.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;

struct DeviceAttribute {
    std::string_view file_name;
    std::string_view channel;
    std::string_view name;
    protocol::SensorType type;
    bool dpm_table;
};

constexpr std::array<DeviceAttribute, 4> kDeviceAttributes{{
    {"gpu_busy_percent", "load-core", "GPU Core Load", protocol::SensorType::load, false},
    {"mem_busy_percent", "load-vram", "GPU VRAM Load", protocol::SensorType::load, false},
    {"pp_dpm_sclk", "clock-core", "GPU Core Clock", protocol::SensorType::clock, true},
    {"pp_dpm_mclk", "clock-memory", "GPU Memory Clock", protocol::SensorType::clock, true},
}};

// A table lists at most 16 levels of about 16 characters.
constexpr std::size_t kDpmTableReadSize = 512;

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c =
            (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] + 32) : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

GpuDeviceSource::GpuDeviceSource(const fs::path& device_dir, std::string_view id_start,
                                 HardwareIndex hardware, Catalog& catalog)
    : gate_(device_dir) {
    for (const auto& attribute : kDeviceAttributes) {
        auto file = KernelFile::open(device_dir / attribute.file_name);
        if (!file) continue;
        const auto sensor =
            catalog.add_sensor(hardware, std::string(id_start) + std::string(attribute.channel),
                               std::string(attribute.name), attribute.type);
        files_.push_back({std::move(*file), sensor, attribute.dpm_table});
    }
}

void GpuDeviceSource::sample(const Pass&, ReadingBatch& batch) {
    if (gate_.asleep()) return;
    std::array<char, kDpmTableReadSize> buffer{};
    for (const auto& device_file : files_) {
        std::optional<double> value;
        if (!device_file.dpm_table) {
            if (const auto raw = device_file.file.read_integer())
                value = to_sensor_unit(RawUnit::percent, static_cast<double>(*raw));
        } else if (const auto table = device_file.file.read_whole(buffer)) {
            value = parse_active_dpm_clock(*table);
        }
        if (value) batch.add(device_file.sensor, *value);
    }
}

std::optional<double> parse_active_dpm_clock(std::string_view table) {
    while (!table.empty()) {
        const auto end = table.find('\n');
        const auto line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view{} : table.substr(end + 1);
        if (line.find('*') == std::string_view::npos) continue;

        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        auto rest = line.substr(colon + 1);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        double megahertz = 0;
        const auto [number_end, error] =
            std::from_chars(rest.data(), rest.data() + rest.size(), megahertz);
        if (error != std::errc{}) return std::nullopt;
        const auto unit = rest.substr(static_cast<std::size_t>(number_end - rest.data()), 3);
        if (!equals_ignoring_case(unit, "mhz")) return std::nullopt;
        return to_sensor_unit(RawUnit::megahertz, megahertz);
    }
    return std::nullopt;
}

}  // namespace calidra::sensor_bridge
