#include "sources/nvme_health_source.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "sysfs/device_path.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;

// The controller's character device, opened only when it is the device that sysfs names
// (same major and minor number), so the admin command never reaches any other file.
std::optional<KernelFile> open_controller(const Drive& drive, const SystemRoots& roots) {
    const auto controller = drive.device_dir.filename().string();
    if (drive.device_dir.parent_path().filename() != "nvme" ||
        !is_class_instance(controller, "nvme"))
        return std::nullopt;
    const auto numbers = read_attribute_text(drive.device_dir / "dev");
    if (!numbers) return std::nullopt;
    auto device = KernelFile::open_character_device(roots.dev / controller);
    struct stat status {};
    if (!device || ::fstat(device->descriptor(), &status) != 0) return std::nullopt;
    const auto expected =
        std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev));
    if (*numbers != expected) return std::nullopt;
    return device;
}

}  // namespace

NvmeHealthSource::NvmeHealthSource(const Drive& drive, const SystemRoots& roots,
                                   HardwareIndex hardware, Catalog& catalog)
    : device_(open_controller(drive, roots)) {
    if (!device_) return;
    gate_.emplace(drive.device_dir);
    const auto id_start = "storage-nvme-" + drive.device_key + "-";
    health_sensor_ =
        catalog.add_sensor(hardware, id_start + "health", "Health", protocol::SensorType::load);
    spare_sensor_ = catalog.add_sensor(hardware, id_start + "spare", "Available Spare",
                                       protocol::SensorType::load);
    written_sensor_ = catalog.add_sensor(hardware, id_start + "written", "Data Written",
                                         protocol::SensorType::data);
}

void NvmeHealthSource::sample(const Pass& pass, ReadingBatch& batch) {
    if (!device_) return;
    if (gate_->asleep()) {
        last_.reset();
        return;
    }
    if (slow_sensors_due(pass)) last_ = read_nvme_health_log(device_->descriptor());
    if (!last_) return;
    batch.add(health_sensor_, last_->health_percent);
    batch.add(spare_sensor_, last_->available_spare);
    batch.add(written_sensor_, last_->data_written_gb);
}

}  // namespace calidra::sensor_bridge
