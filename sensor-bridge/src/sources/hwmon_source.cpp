#include "sources/hwmon_source.hpp"

#include <array>
#include <map>
#include <system_error>
#include <utility>

#include "sources/chip_profile.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;

struct KindReading {
    protocol::SensorType type;
    RawUnit unit;
};

// Indexed by ChannelKind. A fan controller's duty cycle is reported as a load in percent, an
// energy counter as the power between two passes.
constexpr std::array<KindReading, 6> kKindReadings{{
    {protocol::SensorType::temperature, RawUnit::millidegree_celsius},
    {protocol::SensorType::fan, RawUnit::rpm},
    {protocol::SensorType::load, RawUnit::pwm_duty},
    {protocol::SensorType::voltage, RawUnit::millivolt},
    {protocol::SensorType::power, RawUnit::microwatt},
    {protocol::SensorType::power, RawUnit::microjoule},
}};

struct ChannelFiles {
    fs::path input;
    fs::path average;
    fs::path label;
    fs::path value;

    // The file holding the current value: pwmN itself, powerN_input or else the chip's own
    // average, the input of every other kind.
    const fs::path& reading(ChannelKind kind) const {
        if (kind == ChannelKind::pwm) return value;
        if (kind == ChannelKind::power && input.empty()) return average;
        return input;
    }
};

using ChannelKey = std::pair<ChannelKind, unsigned>;

std::map<ChannelKey, ChannelFiles> list_channels(const fs::path& chip_dir) {
    std::map<ChannelKey, ChannelFiles> channels;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(chip_dir, error)) {
        const auto attribute = parse_attribute_name(entry.path().filename().string());
        if (!attribute) continue;
        auto& files = channels[{attribute->kind, attribute->index}];
        switch (attribute->item) {
            case AttributeItem::input:
                files.input = entry.path();
                break;
            case AttributeItem::average:
                files.average = entry.path();
                break;
            case AttributeItem::label:
                files.label = entry.path();
                break;
            case AttributeItem::value:
                files.value = entry.path();
                break;
        }
    }
    return channels;
}

std::string label_of(const std::map<ChannelKey, ChannelFiles>& channels, ChannelKey key) {
    const auto found = channels.find(key);
    if (found == channels.end() || found->second.label.empty()) return {};
    return read_attribute_text(found->second.label).value_or("");
}

}  // namespace

HwmonSource::HwmonSource(const HwmonChip& chip, HardwareIndex hardware, Catalog& catalog,
                         std::vector<std::string>& notes)
    : gate_(chip.device_dir), slow_(chip_is_slow(chip.name)) {
    const auto id_start = chip_id_start(chip);
    const auto channels = list_channels(chip.dir);
    const auto has_power_reading = [&](unsigned index) {
        const auto power = channels.find({ChannelKind::power, index});
        return power != channels.end() && !power->second.reading(ChannelKind::power).empty();
    };
    for (const auto& [key, files] : channels) {
        const auto& [kind, index] = key;
        const auto& reading_path = files.reading(kind);
        if (reading_path.empty()) continue;
        // A chip that reports the power itself needs no second figure from its energy.
        if (kind == ChannelKind::energy && has_power_reading(index)) continue;
        auto file = KernelFile::open(reading_path);
        if (!file) {
            notes.push_back(reading_path.string() + ": cannot be opened");
            continue;
        }
        const auto label = label_of(channels, key);
        const auto fan_label =
            kind == ChannelKind::pwm ? label_of(channels, {ChannelKind::fan, index}) : "";
        const auto naming = name_channel({chip.category, chip.name, kind, index, label, fan_label});
        const auto& reading = kKindReadings[static_cast<std::size_t>(kind)];
        const auto sensor =
            catalog.add_sensor(hardware, id_start + naming.channel, naming.name, reading.type);
        auto rate =
            kind == ChannelKind::energy ? std::optional<CounterRate>(CounterRate()) : std::nullopt;
        channels_.push_back({std::move(*file), sensor, reading.unit, std::nullopt, rate});
    }
}

std::optional<double> HwmonSource::read_value(Channel& channel, SteadyTime time) {
    const auto raw = channel.file.read_integer();
    if (!channel.energy) {
        if (!raw) return std::nullopt;
        return to_sensor_unit(channel.unit, static_cast<double>(*raw));
    }
    if (!raw || *raw < 0) {
        channel.energy->forget();
        return std::nullopt;
    }
    const auto per_second = channel.energy->update(static_cast<std::uint64_t>(*raw), time);
    if (!per_second) return std::nullopt;
    return to_sensor_unit(channel.unit, *per_second);
}

void HwmonSource::sample(const Pass& pass, ReadingBatch& batch) {
    if (gate_.asleep()) {
        for (auto& channel : channels_) {
            channel.last.reset();
            if (channel.energy) channel.energy->forget();
        }
        return;
    }
    const bool read_now = !slow_ || slow_sensors_due(pass);
    for (auto& channel : channels_) {
        if (read_now) channel.last = read_value(channel, pass.time);
        if (channel.last) batch.add(channel.sensor, *channel.last);
    }
}

}  // namespace calidra::sensor_bridge
