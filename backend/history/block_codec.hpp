#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/stored_points.hpp"

namespace calidra::history {

// Where a block of points lies: times in [start, start + span), each a multiple of `step`
// from `start`.
struct BlockFrame {
    std::int64_t start;
    std::int64_t span;
    std::int64_t step;
};

// The bytes one row holds for one sensor's points in `frame`: per point, its distance from
// the one before, its count and its values as differences, each a variable-length integer
// (docs/ipc.md, "The history file"). `points` are oldest first, at distinct times within
// the frame.
std::string encode_block(const BlockFrame& frame, std::span<const StoredPoint> points);

// The points `bytes` hold, oldest first. Throws SqliteError (corrupt) when they are not a
// block of `frame`: a damaged row is treated as a damaged file.
std::vector<StoredPoint> decode_block(const BlockFrame& frame, std::string_view bytes);

}  // namespace calidra::history
