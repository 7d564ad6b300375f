#include "sources/nvml_gpu_source.hpp"

#include <algorithm>
#include <array>
#include <iostream>
#include <system_error>

#include "sysfs/kernel_file.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;
using protocol::SensorType;

constexpr auto kNvidiaVendor = "0x10de";
constexpr std::string_view kDisplayClassPrefix = "0x03";
// Only NVIDIA's own driver answers NVML: a card under nouveau has its hwmon chip, and one
// handed to a virtual machine (vfio-pci) is not the host's to ask.
constexpr auto kNvidiaDriver = "nvidia";
// NVML_DEVICE_NAME_V2_BUFFER_SIZE
constexpr unsigned kNameBufferSize = 96;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

// Reads one figure in the monitor's unit; a function the driver lacks is "not supported".
using FieldReader = nvmlReturn_t (*)(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned fan,
                                     double& value);

nvmlReturn_t read_core_temperature(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned,
                                   double& value) {
    if (!nvml.get_temperature) return NVML_ERROR_NOT_SUPPORTED;
    unsigned celsius = 0;
    const auto result = nvml.get_temperature(device, NVML_TEMPERATURE_GPU, &celsius);
    value = celsius;
    return result;
}

nvmlReturn_t read_memory_temperature(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned,
                                     double& value) {
    if (!nvml.get_field_values) return NVML_ERROR_NOT_SUPPORTED;
    nvmlFieldValue_t field{};
    field.fieldId = NVML_FI_DEV_MEMORY_TEMP;
    if (const auto result = nvml.get_field_values(device, 1, &field); result != NVML_SUCCESS)
        return result;
    if (field.nvmlReturn != NVML_SUCCESS) return field.nvmlReturn;
    switch (field.valueType) {
        case NVML_VALUE_TYPE_DOUBLE:
            value = field.value.dVal;
            break;
        case NVML_VALUE_TYPE_UNSIGNED_INT:
            value = field.value.uiVal;
            break;
        case NVML_VALUE_TYPE_UNSIGNED_LONG:
            value = static_cast<double>(field.value.ulVal);
            break;
        case NVML_VALUE_TYPE_UNSIGNED_LONG_LONG:
            value = static_cast<double>(field.value.ullVal);
            break;
        case NVML_VALUE_TYPE_SIGNED_LONG_LONG:
            value = static_cast<double>(field.value.sllVal);
            break;
        case NVML_VALUE_TYPE_SIGNED_INT:
            value = field.value.siVal;
            break;
        default:
            return NVML_ERROR_NOT_SUPPORTED;
    }
    return NVML_SUCCESS;
}

template <unsigned nvmlUtilization_t::*Part>
nvmlReturn_t read_utilization(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned,
                              double& value) {
    if (!nvml.get_utilization_rates) return NVML_ERROR_NOT_SUPPORTED;
    nvmlUtilization_t utilization{};
    const auto result = nvml.get_utilization_rates(device, &utilization);
    value = utilization.*Part;
    return result;
}

template <int ClockType>
nvmlReturn_t read_clock(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned, double& value) {
    if (!nvml.get_clock_info) return NVML_ERROR_NOT_SUPPORTED;
    unsigned megahertz = 0;
    const auto result = nvml.get_clock_info(device, ClockType, &megahertz);
    value = megahertz;
    return result;
}

nvmlReturn_t read_power(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned, double& value) {
    if (!nvml.get_power_usage) return NVML_ERROR_NOT_SUPPORTED;
    unsigned milliwatts = 0;
    const auto result = nvml.get_power_usage(device, &milliwatts);
    value = milliwatts / 1000.0;
    return result;
}

nvmlReturn_t read_memory_used(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned,
                              double& value) {
    if (!nvml.get_memory_info) return NVML_ERROR_NOT_SUPPORTED;
    nvmlMemory_t memory{};
    const auto result = nvml.get_memory_info(device, &memory);
    value = static_cast<double>(memory.used) / kBytesPerMegabyte;
    return result;
}

nvmlReturn_t read_fan_rpm(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned fan,
                          double& value) {
    if (!nvml.get_fan_speed_rpm) return NVML_ERROR_NOT_SUPPORTED;
    nvmlFanSpeedInfo_t speed{kNvmlFanSpeedInfoVersion, fan, 0};
    const auto result = nvml.get_fan_speed_rpm(device, &speed);
    value = speed.speed;
    return result;
}

nvmlReturn_t read_fan_percent(const NvmlLibrary& nvml, nvmlDevice_t device, unsigned fan,
                              double& value) {
    if (!nvml.get_fan_speed) return NVML_ERROR_NOT_SUPPORTED;
    unsigned percent = 0;
    const auto result = nvml.get_fan_speed(device, fan, &percent);
    value = percent;
    return result;
}

struct FieldKind {
    std::string_view channel;  // for a fan: "fan" and what follows its number
    std::string_view name;
    SensorType type;
    FieldReader read;
    bool per_fan;
    // Offered for a card asleep at discovery, which cannot be asked what it has: what
    // nearly every card reports. Memory temperatures and fans are rarer, above all on the
    // laptops whose cards sleep.
    bool common;
};

constexpr std::array<FieldKind, 10> kFieldKinds{{
    {"temp-core", "GPU Core", SensorType::temperature, read_core_temperature, false, true},
    {"temp-memory", "GPU Memory", SensorType::temperature, read_memory_temperature, false, false},
    {"load-core", "GPU Core Load", SensorType::load, read_utilization<&nvmlUtilization_t::gpu>,
     false, true},
    {"load-vram", "GPU Memory Controller Load", SensorType::load,
     read_utilization<&nvmlUtilization_t::memory>, false, true},
    {"clock-core", "GPU Core Clock", SensorType::clock, read_clock<NVML_CLOCK_GRAPHICS>, false,
     true},
    {"clock-memory", "GPU Memory Clock", SensorType::clock, read_clock<NVML_CLOCK_MEM>, false,
     true},
    {"power", "GPU Power", SensorType::power, read_power, false, true},
    {"memory-used", "GPU Memory Used", SensorType::smallData, read_memory_used, false, true},
    {"", "", SensorType::fan, read_fan_rpm, true, false},
    {"-control", " Control", SensorType::load, read_fan_percent, true, false},
}};

// "fan", "fan-control" for the first fan, "fan2", "fan2-control" for the second, as for the
// fans of hwmon graphics chips.
std::string fan_channel(const FieldKind& kind, unsigned fan) {
    return "fan" + (fan == 0 ? std::string() : std::to_string(fan + 1)) + std::string(kind.channel);
}

std::string fan_name(const FieldKind& kind, unsigned fan) {
    return "GPU Fan" + (fan == 0 ? std::string() : " #" + std::to_string(fan + 1)) +
           std::string(kind.name);
}

// The card has gone: fallen off the bus, or its driver was unloaded.
bool card_gone(nvmlReturn_t result) {
    return result == NVML_ERROR_GPU_IS_LOST || result == NVML_ERROR_DRIVER_NOT_LOADED ||
           result == NVML_ERROR_UNINITIALIZED;
}

unsigned fan_count(const NvmlLibrary& nvml, nvmlDevice_t device) {
    unsigned count = 0;
    if (nvml.get_num_fans && nvml.get_num_fans(device, &count) == NVML_SUCCESS) return count;
    return 1;  // drivers before the per-fan functions report one fan
}

// The display controllers of NVIDIA's driver under `sysfs_root`/bus/pci/devices, by address.
std::vector<NvidiaCard> find_nvidia_cards(const fs::path& sysfs_root) {
    std::vector<NvidiaCard> cards;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysfs_root / "bus/pci/devices", error)) {
        if (read_attribute_text(entry.path() / "vendor") != kNvidiaVendor) continue;
        const auto device_class = read_attribute_text(entry.path() / "class");
        if (!device_class || !device_class->starts_with(kDisplayClassPrefix)) continue;
        std::error_code link_error;
        const auto driver = fs::read_symlink(entry.path() / "driver", link_error);
        if (link_error || driver.filename() != kNvidiaDriver) continue;
        std::error_code resolve_error;
        auto device_dir = fs::canonical(entry.path(), resolve_error);
        if (resolve_error) continue;
        cards.push_back({entry.path().filename().string(), std::move(device_dir)});
    }
    std::sort(cards.begin(), cards.end(),
              [](const NvidiaCard& a, const NvidiaCard& b) { return a.address < b.address; });
    return cards;
}

}  // namespace

NvmlGpuSource::NvmlGpuSource(std::shared_ptr<const NvmlLibrary> nvml, const NvidiaCard& card,
                             Catalog& catalog, std::vector<std::string>& notes)
    : nvml_(std::move(nvml)), address_(card.address), gate_(card.device_dir) {
    const bool asleep = gate_.asleep();
    if (!asleep && !attach()) {
        notes.push_back(address_ + ": NVIDIA GPU not found by NVML");
        return;
    }
    std::string name = "NVIDIA GPU";
    if (device_) {
        std::array<char, kNameBufferSize> buffer{};
        if (nvml_->get_name(device_, buffer.data(), kNameBufferSize) == NVML_SUCCESS &&
            buffer[0] != '\0')
            name.assign(buffer.data(), std::find(buffer.begin(), buffer.end(), '\0'));
    }
    const auto hardware = catalog.add_hardware("/gpu/" + address_, name, Category::gpu);
    const auto id_start = "gpu-nvidia-" + address_ + "-";
    const unsigned fans = device_ ? fan_count(*nvml_, device_) : 0;

    const auto offer = [&](std::size_t kind_index, unsigned fan) {
        const auto& kind = kFieldKinds[kind_index];
        const auto channel = kind.per_fan ? fan_channel(kind, fan) : std::string(kind.channel);
        const auto sensor_name = kind.per_fan ? fan_name(kind, fan) : std::string(kind.name);
        if (device_) {
            double ignored = 0;
            const auto result = kind.read(*nvml_, device_, fan, ignored);
            if (result == NVML_ERROR_NO_PERMISSION)
                notes.push_back(address_ + ": " + sensor_name +
                                " needs more permission than the bridge has");
            if (result != NVML_SUCCESS) return;
        } else if (!kind.common) {
            return;
        }
        fields_.push_back(
            {kind_index, fan,
             catalog.add_sensor(hardware, id_start + channel, sensor_name, kind.type)});
    };
    for (std::size_t kind = 0; kind < kFieldKinds.size(); ++kind) {
        if (!kFieldKinds[kind].per_fan) offer(kind, 0);
    }
    for (unsigned fan = 0; fan < fans; ++fan) {
        for (std::size_t kind = 0; kind < kFieldKinds.size(); ++kind) {
            if (kFieldKinds[kind].per_fan) offer(kind, fan);
        }
    }
}

bool NvmlGpuSource::attach() {
    const auto result = nvml_->get_handle_by_pci_bus_id(address_.c_str(), &device_);
    if (result == NVML_SUCCESS) return true;
    device_ = nullptr;
    if (card_gone(result)) drop_card(result);
    return false;
}

void NvmlGpuSource::drop_card(nvmlReturn_t reason) {
    lost_ = true;
    device_ = nullptr;
    std::cerr << "Calidra.SensorBridge: " << address_ << ": " << nvml_->error_text(reason)
              << "; the NVIDIA GPU's sensors are left out from now on\n";
}

void NvmlGpuSource::sample(const Pass&, ReadingBatch& batch) {
    if (lost_ || gate_.asleep()) return;
    if (!device_ && !attach()) return;
    for (const auto& field : fields_) {
        double value = 0;
        const auto result = kFieldKinds[field.kind].read(*nvml_, device_, field.fan, value);
        if (result == NVML_SUCCESS) {
            batch.add(field.sensor, value);
        } else if (card_gone(result)) {
            drop_card(result);
            return;
        }
    }
}

std::vector<std::unique_ptr<NvmlGpuSource>> discover_nvidia_gpus(const SystemRoots& roots,
                                                                 Catalog& catalog,
                                                                 std::vector<std::string>& notes) {
    std::vector<std::unique_ptr<NvmlGpuSource>> sources;
    const auto cards = find_nvidia_cards(roots.sysfs);
    if (cards.empty()) return sources;
    std::string error;
    std::shared_ptr<const NvmlLibrary> nvml = NvmlLibrary::open(roots.nvml_dir, error);
    if (!nvml) {
        notes.push_back("NVIDIA GPU " + cards.front().address +
                        " found, but NVML is not available (" + error + "): no NVIDIA GPU sensors");
        return sources;
    }
    for (const auto& card : cards)
        sources.push_back(std::make_unique<NvmlGpuSource>(nvml, card, catalog, notes));
    return sources;
}

}  // namespace calidra::sensor_bridge
