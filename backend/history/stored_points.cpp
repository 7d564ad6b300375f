/*
 * Two pure helpers on oldest-first point lists: one merges two lists, with the later list winning
 * where times are equal, and the other collects points into fixed-width groups whose totals allow
 * a count-weighted mean.
 */
#include "history/stored_points.hpp"

#include <algorithm>

namespace calidra::history {

std::vector<StoredPoint> merge_points(std::span<const StoredPoint> earlier,
                                      std::span<const StoredPoint> later) {
    std::vector<StoredPoint> merged;
    merged.reserve(earlier.size() + later.size());
    auto first = earlier.begin();
    auto second = later.begin();
    while (first != earlier.end() || second != later.end()) {
        // Earlier's point is taken only while it is strictly older; with earlier at times 0 and 10
        // and later at 10 and 20, the result is 0, later's 10 (earlier's 10 is skipped), then 20.
        if (second == later.end() || (first != earlier.end() && first->time < second->time)) {
            merged.push_back(*first++);
            continue;
        }
        if (first != earlier.end() && first->time == second->time) ++first;
        merged.push_back(*second++);
    }
    return merged;
}

std::vector<PointGroup> group_points(std::span<const StoredPoint> points, std::int64_t width) {
    std::vector<PointGroup> groups;
    for (const auto& point : points) {
        // With width 60, time 125 falls in the group starting at 120; only adjacent points can
        // join a group, so the input must be sorted.
        const std::int64_t start = point.time - point.time % width;
        if (groups.empty() || groups.back().time != start)
            groups.push_back({start, 0, point.min, point.max, 0.0});
        auto& group = groups.back();
        group.count += point.count;
        group.min = std::min(group.min, point.min);
        group.max = std::max(group.max, point.max);
        // The mean is weighted by the reading count: a mean of 40 over 1 reading and 10 over 3
        // gives a sum of 70, a count of 4 and a mean of 17.5.
        group.weighted_sum += static_cast<double>(point.mean) * static_cast<double>(point.count);
    }
    return groups;
}

}  // namespace calidra::history
