#include "sources/block_stat_source.hpp"

#include <array>
#include <charconv>

#include "units.hpp"

namespace calidra::sensor_bridge {
namespace {

// Seventeen counters of at most twenty digits each.
constexpr std::size_t kStatReadSize = 512;
constexpr std::size_t kSectorsReadField = 2;
constexpr std::size_t kSectorsWrittenField = 6;

}  // namespace

BlockStatSource::BlockStatSource(const Drive& drive, HardwareIndex hardware, Catalog& catalog)
    : stat_(KernelFile::open(drive.block_dir / "stat")) {
    if (!stat_) return;
    const auto id_start = "storage-block-" + drive.device_key + "-";
    read_sensor_ = catalog.add_sensor(hardware, id_start + "read", "Read Speed",
                                      protocol::SensorType::throughput);
    write_sensor_ = catalog.add_sensor(hardware, id_start + "write", "Write Speed",
                                       protocol::SensorType::throughput);
}

void BlockStatSource::sample(const Pass& pass, ReadingBatch& batch) {
    if (!stat_) return;
    std::array<char, kStatReadSize> buffer{};
    const auto text = stat_->read_whole(buffer);
    const auto counts = text ? parse_block_stat(*text) : std::nullopt;
    if (!counts) {
        read_rate_.forget();
        write_rate_.forget();
        return;
    }
    if (const auto sectors = read_rate_.update(counts->read, pass.time))
        batch.add(read_sensor_, to_sensor_unit(RawUnit::sector, *sectors));
    if (const auto sectors = write_rate_.update(counts->written, pass.time))
        batch.add(write_sensor_, to_sensor_unit(RawUnit::sector, *sectors));
}

std::optional<SectorCounts> parse_block_stat(std::string_view text) {
    SectorCounts counts{};
    std::size_t field = 0;
    std::size_t position = 0;
    while (field <= kSectorsWrittenField) {
        position = text.find_first_not_of(" \t\n", position);
        if (position == std::string_view::npos) return std::nullopt;
        std::uint64_t value = 0;
        const auto [end, error] =
            std::from_chars(text.data() + position, text.data() + text.size(), value);
        if (error != std::errc{}) return std::nullopt;
        position = static_cast<std::size_t>(end - text.data());
        if (field == kSectorsReadField) counts.read = value;
        if (field == kSectorsWrittenField) counts.written = value;
        ++field;
    }
    return counts;
}

}  // namespace calidra::sensor_bridge
