#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sources/nvml_library.hpp"
#include "sources/sensor_source.hpp"
#include "sources/system_roots.hpp"
#include "sysfs/runtime_power_gate.hpp"

namespace calidra::sensor_bridge {

// An NVIDIA graphics card as sysfs shows it: its PCI address and device directory.
struct NvidiaCard {
    std::string address;  // "0000:01:00.0"
    std::filesystem::path device_dir;
};

// One NVIDIA card read through NVML, which the driver's own sensors are only reachable by:
// temperatures, loads, clocks, power, memory used and fans. Ids are
// "gpu-nvidia-{address}-{channel}" with the channels the GPU page looks for.
//
// Any NVML call wakes a runtime-suspended card and keeps it awake, so nothing is asked of
// a card while sysfs says it sleeps, not even its handle. A card asleep at discovery offers
// the sensors most cards have, found out once it wakes; one awake offers what it answered.
class NvmlGpuSource final : public SensorSource {
  public:
    NvmlGpuSource(std::shared_ptr<const NvmlLibrary> nvml, const NvidiaCard& card, Catalog& catalog,
                  std::vector<std::string>& notes);

    bool empty() const { return fields_.empty(); }
    void sample(const Pass& pass, ReadingBatch& batch) override;

  private:
    struct Field {
        std::size_t kind;  // index into the table of what NVML reports
        unsigned fan;
        SensorIndex sensor;
    };

    bool attach();
    void drop_card(nvmlReturn_t reason);

    std::shared_ptr<const NvmlLibrary> nvml_;
    std::string address_;
    RuntimePowerGate gate_;
    nvmlDevice_t device_ = nullptr;  // attached when first seen awake
    bool lost_ = false;
    std::vector<Field> fields_;
};

// A source for every card of NVIDIA's driver under `roots`. NVML is loaded only when sysfs
// shows such a card; when it cannot be, a note says why and the bridge carries on without
// them.
std::vector<std::unique_ptr<NvmlGpuSource>> discover_nvidia_gpus(const SystemRoots& roots,
                                                                 Catalog& catalog,
                                                                 std::vector<std::string>& notes);

}  // namespace calidra::sensor_bridge
