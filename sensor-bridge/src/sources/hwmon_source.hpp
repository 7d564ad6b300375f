#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sources/counter_rate.hpp"
#include "sources/hwmon_chip.hpp"
#include "sources/sensor_source.hpp"
#include "sysfs/kernel_file.hpp"
#include "sysfs/runtime_power_gate.hpp"
#include "units.hpp"

namespace calidra::sensor_bridge {

// The temperature, fan, fan-control, voltage, power and energy channels of one hwmon chip. Ids
// are "{category}-{chip}-{device}-{channel}", e.g. "board-nct6798-nct6775.656-fan2".
class HwmonSource final : public SensorSource {
  public:
    HwmonSource(const HwmonChip& chip, HardwareIndex hardware, Catalog& catalog,
                std::vector<std::string>& notes);

    bool empty() const { return channels_.empty(); }
    void sample(const Pass& pass, ReadingBatch& batch) override;

  private:
    struct Channel {
        KernelFile file;
        SensorIndex sensor;
        RawUnit unit;
        std::optional<double> last;         // carried over between the reads of a slow chip
        std::optional<CounterRate> energy;  // for an energy counter, which gives a power
    };

    static std::optional<double> read_value(Channel& channel, SteadyTime time);

    RuntimePowerGate gate_;
    bool slow_;
    std::vector<Channel> channels_;
};

}  // namespace calidra::sensor_bridge
