#pragma once

#include <optional>

#include "sources/drive.hpp"
#include "sources/nvme_health_log.hpp"
#include "sources/sensor_source.hpp"
#include "sources/system_roots.hpp"
#include "sysfs/kernel_file.hpp"
#include "sysfs/runtime_power_gate.hpp"

namespace calidra::sensor_bridge {

// An NVMe drive's health (100 − percentage used), available spare and data written, from
// its health log page. Only root may send the admin command, so without root the drive
// has no such sensors. The log changes slowly and each read is a command to the
// controller, so it is read at the pace of slow sensors.
class NvmeHealthSource final : public SensorSource {
  public:
    NvmeHealthSource(const Drive& drive, const SystemRoots& roots, HardwareIndex hardware,
                     Catalog& catalog);

    bool empty() const { return !device_; }
    void sample(const Pass& pass, ReadingBatch& batch) override;

  private:
    std::optional<KernelFile> device_;
    std::optional<RuntimePowerGate> gate_;
    SensorIndex health_sensor_ = 0;
    SensorIndex spare_sensor_ = 0;
    SensorIndex written_sensor_ = 0;
    std::optional<NvmeHealth> last_;
};

}  // namespace calidra::sensor_bridge
