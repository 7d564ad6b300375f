#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace calidra::history {

// A point as the history keeps it: one reading (`count` 1, min, mean and max equal) or a
// bucket of `count` readings, its values in thousandths (kValueScale), `time` its start.
struct StoredPoint {
    std::int64_t time = 0;
    std::int64_t count = 1;
    std::int64_t min = 0;
    std::int64_t mean = 0;
    std::int64_t max = 0;

    bool operator==(const StoredPoint&) const = default;
};

// The points of `earlier` and `later` (each oldest first) as one list, oldest first. Where
// both have a point at the same time, the one written later replaces the other, as a
// reading or bucket stored again replaces what was there.
std::vector<StoredPoint> merge_points(std::span<const StoredPoint> earlier,
                                      std::span<const StoredPoint> later);

// Points (oldest first) grouped into multiples of `width` since the epoch: the extremes of
// each group, the sum of its means weighted by their counts, and its number of readings.
struct PointGroup {
    std::int64_t time = 0;
    std::int64_t count = 0;
    std::int64_t min = 0;
    std::int64_t max = 0;
    double weighted_sum = 0.0;

    double mean() const { return weighted_sum / static_cast<double>(count); }
};
std::vector<PointGroup> group_points(std::span<const StoredPoint> points, std::int64_t width);

}  // namespace calidra::history
