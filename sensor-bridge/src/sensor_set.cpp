#include "sensor_set.hpp"

#include <array>
#include <set>

#include "sources/block_stat_source.hpp"
#include "sources/drive.hpp"
#include "sources/gpu_device_source.hpp"
#include "sources/hwmon_chip.hpp"
#include "sources/hwmon_source.hpp"
#include "sources/nvme_health_source.hpp"
#include "sources/nvml_gpu_source.hpp"
#include "sources/processor_source.hpp"
#include "sysfs/device_path.hpp"
#include "sysfs/kernel_file.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;

struct PciVendor {
    std::string_view id;
    std::string_view name;
};

constexpr std::array<PciVendor, 3> kGpuVendors{{
    {"0x1002", "AMD GPU"},
    {"0x10de", "NVIDIA GPU"},
    {"0x8086", "Intel GPU"},
}};

// The board's product name where the driver knows it, else the maker's.
std::string gpu_name(const fs::path& device_dir) {
    if (auto product = read_attribute_text(device_dir / "product_name")) return *product;
    const auto vendor = read_attribute_text(device_dir / "vendor");
    for (const auto& [id, name] : kGpuVendors) {
        if (vendor == id) return std::string(name);
    }
    return "GPU";
}

}  // namespace

template <typename Source>
void SensorSet::add_source(std::unique_ptr<Source> source) {
    if (!source->empty()) sources_.push_back(std::move(source));
}

SensorSet SensorSet::discover(const SystemRoots& roots, const std::function<void()>& on_progress) {
    SensorSet set;
    auto& catalog = set.catalog_;
    auto& notes = set.notes_;
    const auto chips = find_hwmon_chips(roots.sysfs, notes);
    const auto add_chip = [&](const HwmonChip& chip, HardwareIndex hardware) {
        set.add_source(std::make_unique<HwmonSource>(chip, hardware, catalog, notes));
        on_progress();
    };

    const auto processor = catalog.add_hardware("/cpu", processor_brand(roots), Category::cpu);
    for (const auto& chip : chips) {
        if (chip.category == Category::cpu) add_chip(chip, processor);
    }
    set.add_source(std::make_unique<ProcessorSource>(roots, processor, catalog, notes));
    on_progress();

    for (auto& nvidia_gpu : discover_nvidia_gpus(roots, catalog, notes)) {
        set.add_source(std::move(nvidia_gpu));
        on_progress();
    }
    for (const auto& chip : chips) {
        if (chip.category != Category::gpu) continue;
        const auto gpu = catalog.add_hardware("/gpu/" + chip.device_key, gpu_name(chip.device_dir),
                                              Category::gpu);
        add_chip(chip, gpu);
        set.add_source(
            std::make_unique<GpuDeviceSource>(chip.device_dir, chip_id_start(chip), gpu, catalog));
    }

    // A drive's temperature chip hangs under the same device as its disk.
    std::set<fs::path> drive_devices;
    for (const auto& drive : find_drives(roots.sysfs)) {
        const auto hardware =
            catalog.add_hardware("/storage/" + drive.device_key, drive.model, Category::storage);
        const bool first_disk_of_device = drive_devices.insert(drive.device_dir).second;
        if (first_disk_of_device) {
            for (const auto& chip : chips) {
                if (chip.category == Category::storage && chip.device_dir == drive.device_dir)
                    add_chip(chip, hardware);
            }
            set.add_source(std::make_unique<NvmeHealthSource>(drive, roots, hardware, catalog));
        }
        set.add_source(std::make_unique<BlockStatSource>(drive, hardware, catalog));
        on_progress();
    }
    for (const auto& chip : chips) {
        if (chip.category != Category::storage || drive_devices.contains(chip.device_dir)) continue;
        const auto model = read_attribute_text(chip.device_dir / "model").value_or(chip.name);
        add_chip(chip,
                 catalog.add_hardware("/storage/" + chip.device_key, model, Category::storage));
    }

    for (const auto category : {Category::motherboard, Category::other}) {
        for (const auto& chip : chips) {
            if (chip.category != category) continue;
            add_chip(chip,
                     catalog.add_hardware("/" + id_fragment(chip.name) + "/" + chip.device_key,
                                          chip.name, category));
        }
    }
    return set;
}

const ReadingBatch& SensorSet::sample(SteadyTime now) {
    if (!batch_) batch_.emplace(catalog_);
    batch_->clear();
    const Pass pass{now, pass_number_++};
    for (const auto& source : sources_)
        source->sample(pass, *batch_);
    return *batch_;
}

}  // namespace calidra::sensor_bridge
