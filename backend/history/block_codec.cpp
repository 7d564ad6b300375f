/*
 * Packs one sensor's points for a block frame into a compact byte string and unpacks it again.
 * Each point is written as the number of empty step slots since the previous point, then its count
 * shifted left with a low bit flagging separate extremes, then its mean as a zigzag difference
 * from the previous mean, and, when flagged, its min and max as differences from its own mean. The
 * decoder keeps the same running state as the encoder (previous offset and previous mean). It
 * turns truncated, oversized or out-of-frame input into a damaged-database error.
 */
#include "history/block_codec.hpp"

#include "history/sqlite_database.hpp"

namespace calidra::history {
namespace {

// Little-endian base-128: seven bits a byte, the high bit set on every byte but the last.
void put_unsigned(std::string& out, std::uint64_t value) {
    // Example: 300 is 0x12C, which is written as 0xAC and then 0x02.
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Differences are taken modulo 2^64, so any two values round-trip exactly; zigzag keeps
// small negative ones short (0, -1, 1, -2... as 0, 1, 2, 3...).
void put_difference(std::string& out, std::int64_t value, std::int64_t from) {
    const std::uint64_t difference =
        static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(from);
    // The second term is all ones when the top bit is set, so a difference of -1 becomes 1 and a
    // difference of 1 becomes 2.
    put_unsigned(out, (difference << 1) ^ (0 - (difference >> 63)));
}

class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Decoding stops only when every byte has been consumed, so any trailing bytes must form whole
    // points.
    bool at_end() const { return position_ == bytes_.size(); }

    std::uint64_t next_unsigned() {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            if (position_ == bytes_.size()) damaged("it ends in the middle of a number");
            const auto byte = static_cast<unsigned char>(bytes_[position_++]);
            // The tenth byte carries the 64th bit only, and ends the number.
            if (shift == 63 && byte > 1) damaged("a number is too large");
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return value;
        }
    }

    std::int64_t next_difference_from(std::int64_t from) {
        const std::uint64_t zigzag = next_unsigned();
        const std::uint64_t difference = (zigzag >> 1) ^ (0 - (zigzag & 1));
        // Adding modulo 2^64 undoes the subtraction done in put_difference, even when it wrapped.
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + difference);
    }

    [[noreturn]] static void damaged(const std::string& why) {
        throw SqliteError::damaged("a stored block of the history is damaged: " + why);
    }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::string encode_block(const BlockFrame& frame, std::span<const StoredPoint> points) {
    std::string out;
    out.reserve(points.size() * 8);
    // Starting at -1 means a first point at slot 0 writes a gap of 0, because the gap counts only
    // the empty slots skipped.
    std::int64_t previous_offset = -1;
    std::int64_t previous_mean = 0;
    for (const auto& point : points) {
        // This is the slot index within the frame: a time of start + 180000 with a step of 60000
        // gives 3.
        const std::int64_t offset = (point.time - frame.start) / frame.step;
        const bool extremes = point.min != point.mean || point.max != point.mean;
        put_unsigned(out, static_cast<std::uint64_t>(offset - previous_offset - 1));
        // Example: a count of 3 with distinct extremes writes 7, and with min = max = mean it
        // writes 6.
        put_unsigned(out, (static_cast<std::uint64_t>(point.count) << 1) | (extremes ? 1 : 0));
        put_difference(out, point.mean, previous_mean);
        if (extremes) {
            put_difference(out, point.min, point.mean);
            put_difference(out, point.max, point.mean);
        }
        previous_offset = offset;
        previous_mean = point.mean;
    }
    return out;
}

std::vector<StoredPoint> decode_block(const BlockFrame& frame, std::string_view bytes) {
    // This is the number of slots in the frame: a span of 3600000 with a step of 60000 gives 60,
    // so offsets 0 to 59 are valid.
    const std::uint64_t offsets = static_cast<std::uint64_t>(frame.span / frame.step);
    std::vector<StoredPoint> points;
    Reader reader(bytes);
    std::uint64_t next_offset = 0;
    std::int64_t previous_mean = 0;
    while (!reader.at_end()) {
        const std::uint64_t gap = reader.next_unsigned();
        // The first test keeps next_offset + gap from wrapping around before the second test runs.
        if (gap >= offsets || next_offset + gap >= offsets)
            Reader::damaged("a point lies outside its block");
        const std::uint64_t offset = next_offset + gap;
        const std::uint64_t count_and_flag = reader.next_unsigned();
        StoredPoint point;
        point.time = frame.start + static_cast<std::int64_t>(offset) * frame.step;
        point.count = static_cast<std::int64_t>(count_and_flag >> 1);
        if (point.count == 0) Reader::damaged("a point counts no readings");
        point.mean = reader.next_difference_from(previous_mean);
        // Without the flag, the encoder left out min and max because both equal the mean.
        point.min = point.max = point.mean;
        if ((count_and_flag & 1) != 0) {
            point.min = reader.next_difference_from(point.mean);
            point.max = reader.next_difference_from(point.mean);
        }
        points.push_back(point);
        next_offset = offset + 1;
        previous_mean = point.mean;
    }
    return points;
}

}  // namespace calidra::history
