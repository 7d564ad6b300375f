#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/sensor_source.hpp"
#include "sysfs/kernel_file.hpp"
#include "sysfs/runtime_power_gate.hpp"

namespace calidra::sensor_bridge {

// Graphics figures that the driver keeps in the PCI device's own directory rather than in
// hwmon (amdgpu): core and memory busy percent, and the current core and memory clocks.
class GpuDeviceSource final : public SensorSource {
  public:
    // `id_start` is the GPU's id prefix, "gpu-amdgpu-0000:0d:00.0-".
    GpuDeviceSource(const std::filesystem::path& device_dir, std::string_view id_start,
                    HardwareIndex hardware, Catalog& catalog);

    bool empty() const { return files_.empty(); }
    void sample(const Pass& pass, ReadingBatch& batch) override;

  private:
    struct DeviceFile {
        KernelFile file;
        SensorIndex sensor;
        bool dpm_table;  // else a plain percentage
    };

    RuntimePowerGate gate_;
    std::vector<DeviceFile> files_;
};

// The clock in MHz of the active level (the line marked '*') of a pp_dpm_sclk or pp_dpm_mclk
// table such as "0: 500Mhz\n1: 1800Mhz *\n"; nothing when no line is marked.
std::optional<double> parse_active_dpm_clock(std::string_view table);

}  // namespace calidra::sensor_bridge
