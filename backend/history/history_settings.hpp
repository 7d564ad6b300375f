#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/clock.hpp"

namespace calidra::history {

using std::chrono::milliseconds;

// One resolution of the history: points `width` apart, kept for `retention`. The file
// holds a tier's points in rows of one sensor's points over a `block` of time (aligned to
// the epoch), whose times are multiples of `step`.
struct Tier {
    const char* name;
    milliseconds width;
    milliseconds retention;
    milliseconds block;
    milliseconds step;
};

// The start of the interval of `width` (counted from the epoch) that holds `time`.
inline std::int64_t floor_to(std::int64_t time, milliseconds width) {
    return time - time % width.count();
}

// How long each resolution is kept, how fast old rows go, and the store's timings. The
// program runs with these defaults; tests shorten them and bring their own clock.
struct HistorySettings {
    std::filesystem::path file;
    // Raw readings (`width` only groups readings for queries; they keep their millisecond),
    // then minute and hour buckets, finest first. A row holds the points that roll up into
    // one point of the next tier, so a closing minute or hour rewrites one row per sensor;
    // the hours' a week's, so that a year is read from 53 rows a sensor.
    Tier raw{"raw", milliseconds(1000), std::chrono::hours(2), std::chrono::minutes(1),
             milliseconds(1)};
    Tier minute{"minute", std::chrono::minutes(1), std::chrono::days(30), std::chrono::hours(1),
                std::chrono::minutes(1)};
    Tier hour{"hour", std::chrono::hours(1), std::chrono::days(730), std::chrono::days(7),
              std::chrono::hours(1)};
    // Rows each tier may lose per roll-up, so pruning a long backlog never stalls a batch.
    std::int64_t prune_step_rows = 1000;
    // Rows of a file written before points were packed that one step moves into packed
    // rows; steps run while no batch waits.
    std::int64_t pack_step_rows = 5000;
    // Batches waiting for the writer; more are dropped and counted.
    std::size_t queue_capacity = 64;
    // How soon a store that cannot write tries again.
    milliseconds retry_interval{30000};
    std::function<std::uint64_t()> clock = common::unix_millis_now;
};

}  // namespace calidra::history
