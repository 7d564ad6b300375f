#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sources/counter_rate.hpp"
#include "sources/drive.hpp"
#include "sources/sensor_source.hpp"
#include "sysfs/kernel_file.hpp"

namespace calidra::sensor_bridge {

// A drive's read and write throughput in bytes per second, from the sector counters of
// its block statistics. Reading them never touches the drive.
class BlockStatSource final : public SensorSource {
  public:
    BlockStatSource(const Drive& drive, HardwareIndex hardware, Catalog& catalog);

    bool empty() const { return !stat_; }
    void sample(const Pass& pass, ReadingBatch& batch) override;

  private:
    std::optional<KernelFile> stat_;
    SensorIndex read_sensor_ = 0;
    SensorIndex write_sensor_ = 0;
    CounterRate read_rate_;
    CounterRate write_rate_;
};

struct SectorCounts {
    std::uint64_t read;
    std::uint64_t written;
};

// The sectors-read and sectors-written fields (the 3rd and 7th) of a block stat file.
std::optional<SectorCounts> parse_block_stat(std::string_view text);

}  // namespace calidra::sensor_bridge
