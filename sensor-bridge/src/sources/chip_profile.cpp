#include "sources/chip_profile.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace calidra::sensor_bridge {
namespace {

struct ChipFamily {
    std::string_view name_prefix;
    Category category;
};

// By the chip names that the drivers of the kernel's Documentation/hwmon register; the
// first matching prefix wins, so a specific name goes before a shorter prefix it starts with.
// Liquid coolers and fan hubs go with the board: they cool the case as the board's own fan
// headers do. Power supplies go under "Other": their +12V, +5V and +3.3V rails would
// otherwise stand beside the board's rails of the same names.
constexpr auto kChipFamilies = std::to_array<ChipFamily>({
    // Processors.
    {"k10temp", Category::cpu},
    {"k8temp", Category::cpu},
    {"coretemp", Category::cpu},
    {"zenpower", Category::cpu},
    {"fam15h_power", Category::cpu},
    {"via_cputemp", Category::cpu},
    {"cpu_thermal", Category::cpu},
    // Graphics.
    {"amdgpu", Category::gpu},
    {"radeon", Category::gpu},
    {"nouveau", Category::gpu},
    {"i915", Category::gpu},
    {"xe", Category::gpu},
    // Drives.
    {"nvme", Category::storage},
    {"drivetemp", Category::storage},
    // Liquid coolers, pumps and fan hubs (before "asus", which would take Ryujin).
    {"asus_rog_ryujin", Category::motherboard},
    {"kraken", Category::motherboard},
    {"z53", Category::motherboard},
    {"nzxtsmart2", Category::motherboard},
    {"corsaircpro", Category::motherboard},
    {"d5next", Category::motherboard},
    {"aquaero", Category::motherboard},
    {"aquastream", Category::motherboard},
    {"farbwerk", Category::motherboard},
    {"octo", Category::motherboard},
    {"quadro", Category::motherboard},
    {"highflow", Category::motherboard},
    {"leakshield", Category::motherboard},
    {"gigabyte_waterforce", Category::motherboard},
    // Power supplies.
    {"corsairpsu", Category::other},
    // Super-I/O and board monitoring chips.
    {"nct", Category::motherboard},
    {"it8", Category::motherboard},
    {"w83", Category::motherboard},
    {"f71", Category::motherboard},
    {"f8000", Category::motherboard},
    {"f81", Category::motherboard},
    {"sch5", Category::motherboard},
    {"sch311", Category::motherboard},
    {"smsc47", Category::motherboard},
    {"dme1737", Category::motherboard},
    {"pc87", Category::motherboard},
    {"vt1211", Category::motherboard},
    {"vt8231", Category::motherboard},
    {"asb100", Category::motherboard},
    {"adt7475", Category::motherboard},
    {"adt7476", Category::motherboard},
    {"adt7490", Category::motherboard},
    // Board firmware, embedded controllers and laptop platforms.
    {"atk0110", Category::motherboard},
    {"asus", Category::motherboard},  // asusec, asus_wmi_sensors, asus (laptops)
    {"gigabyte_wmi", Category::motherboard},
    {"hp_wmi_sensors", Category::motherboard},
    {"dell_smm", Category::motherboard},
    {"dell_ddv", Category::motherboard},
    {"thinkpad", Category::motherboard},
    {"lenovo_ec_sensors", Category::motherboard},
    {"applesmc", Category::motherboard},
    {"surface_fan", Category::motherboard},
    {"oxpec", Category::motherboard},
    {"gpd_fan", Category::motherboard},
    {"steamdeck_hwmon", Category::motherboard},
    {"msi_wmi_platform", Category::motherboard},
});

constexpr std::array<std::string_view, 1> kSlowChips{"drivetemp"};

// Graphics channels by label (or by index where the driver gives none), named the way the
// GPU page looks for them.
struct GpuChannelRole {
    ChannelKind kind;
    std::string_view label;  // empty: matches an unlabelled channel with `index`
    unsigned index;
    std::string_view channel;
    std::string_view name;
};

constexpr std::array<GpuChannelRole, 17> kGpuChannelRoles{{
    {ChannelKind::temperature, "edge", 0, "temp-core", "GPU Core"},
    {ChannelKind::temperature, "", 1, "temp-core", "GPU Core"},
    {ChannelKind::temperature, "pkg", 0, "temp-core", "GPU Core"},  // xe
    {ChannelKind::temperature, "junction", 0, "temp-hotspot", "GPU Hot Spot"},
    {ChannelKind::temperature, "mem", 0, "temp-memory", "GPU Memory"},
    {ChannelKind::temperature, "vram", 0, "temp-memory", "GPU Memory"},  // xe
    {ChannelKind::fan, "", 1, "fan", "GPU Fan"},
    {ChannelKind::pwm, "", 1, "fan-control", "GPU Fan Control"},
    {ChannelKind::voltage, "vddgfx", 0, "voltage-core", "GPU Core Voltage"},
    {ChannelKind::voltage, "vddnb", 0, "voltage-soc", "GPU SoC Voltage"},
    {ChannelKind::power, "PPT", 0, "power", "GPU Power"},
    {ChannelKind::power, "", 1, "power", "GPU Power"},
    {ChannelKind::power, "slowPPT", 0, "power-slow", "GPU Power (Slow)"},
    // i915 and xe count energy instead: the whole card, and xe's GPU package apart.
    {ChannelKind::energy, "", 1, "power", "GPU Power"},
    {ChannelKind::energy, "card", 0, "power", "GPU Power"},
    {ChannelKind::energy, "pkg", 0, "power-package", "GPU Package Power"},
    {ChannelKind::voltage, "", 0, "voltage-core", "GPU Core Voltage"},  // i915
}};

struct KindText {
    std::string_view attribute;  // as in the file names
    std::string_view display;
};

// Indexed by ChannelKind.
constexpr std::array<KindText, 6> kKindTexts{{
    {"temp", "Temperature"},
    {"fan", "Fan"},
    {"pwm", "Fan Control"},
    {"in", "Voltage"},
    {"power", "Power"},
    {"energy", "Power"},
}};

// What a fan label says the fan cools; the Cooling page looks for these words in ids.
struct FanRole {
    std::string_view word;  // searched in the lower-cased label
    std::string_view role;
};

constexpr std::array<FanRole, 5> kFanRoles{{
    {"pump", "pump"},
    {"cpu", "cpu"},
    {"processor", "cpu"},
    {"gpu", "gpu"},
    {"video", "gpu"},
}};

std::string lower_case(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view fan_role(std::string_view label) {
    const auto lower = lower_case(label);
    for (const auto& [word, role] : kFanRoles) {
        if (lower.find(word) != std::string::npos) return role;
    }
    return {};
}

const GpuChannelRole* find_gpu_role(const ChannelDescription& channel) {
    for (const auto& role : kGpuChannelRoles) {
        if (role.kind != channel.kind) continue;
        const bool matches = role.label.empty()
                                 ? channel.label.empty() && role.index == channel.index
                                 : role.label == channel.label;
        if (matches) return &role;
    }
    return nullptr;
}

// Names a channel without a label after what it belongs to.
std::string_view unlabelled_owner(const ChannelDescription& channel) {
    switch (channel.category) {
        case Category::cpu:
            return "CPU";
        case Category::gpu:
            return "GPU";
        case Category::storage:
            return "Drive";
        case Category::motherboard:
        case Category::other:
            break;
    }
    return channel.chip_name;
}

}  // namespace

Category chip_category(std::string_view chip_name) {
    for (const auto& [prefix, category] : kChipFamilies) {
        if (chip_name.starts_with(prefix)) return category;
    }
    return Category::other;
}

bool chip_is_slow(std::string_view chip_name) {
    return std::find(kSlowChips.begin(), kSlowChips.end(), chip_name) != kSlowChips.end();
}

ChannelNaming name_channel(const ChannelDescription& channel) {
    const bool is_gpu = channel.category == Category::gpu;
    if (is_gpu) {
        if (const auto* role = find_gpu_role(channel))
            return {std::string(role->channel), std::string(role->name)};
    }

    const auto& kind = kKindTexts[static_cast<std::size_t>(channel.kind)];
    ChannelNaming naming;
    naming.channel = std::string(kind.attribute) + std::to_string(channel.index);

    const bool is_pwm = channel.kind == ChannelKind::pwm;
    const auto fan_label = is_pwm ? channel.fan_label : channel.label;
    if (is_pwm || channel.kind == ChannelKind::fan) {
        const auto role = fan_role(fan_label);
        if (!role.empty()) naming.channel += "-" + std::string(role);
    }

    if (is_pwm && !fan_label.empty()) {
        naming.name = std::string(fan_label) + " Control";
    } else if (!channel.label.empty()) {
        naming.name = std::string(channel.label);
    } else {
        naming.name = std::string(unlabelled_owner(channel)) + " " + std::string(kind.display) +
                      " #" + std::to_string(channel.index);
        return naming;
    }
    if (is_gpu) naming.name = "GPU " + naming.name;
    return naming;
}

}  // namespace calidra::sensor_bridge
