#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/clock.hpp"

namespace calidra::history {

using std::chrono::milliseconds;

// One resolution of the history: readings are kept at `width` for `retention`.
struct Tier {
    const char* table;
    milliseconds width;
    milliseconds retention;
};

// How long each resolution is kept, how fast old rows go, and the store's timings. The
// program runs with these defaults; tests shorten them and bring their own clock.
struct HistorySettings {
    std::filesystem::path file;
    // Raw readings (`width` only groups readings for queries), then minute and hour
    // buckets, finest first.
    Tier raw{"raw", milliseconds(1000), std::chrono::hours(2)};
    Tier minute{"minute", std::chrono::minutes(1), std::chrono::days(30)};
    Tier hour{"hour", std::chrono::hours(1), std::chrono::days(730)};
    // Rows each tier may lose per roll-up, so pruning a long backlog never stalls a batch.
    std::int64_t prune_step_rows = 20000;
    // Batches waiting for the writer; more are dropped and counted.
    std::size_t queue_capacity = 64;
    // How soon a store that cannot write tries again.
    milliseconds retry_interval{30000};
    std::function<std::uint64_t()> clock = common::unix_millis_now;
};

}  // namespace calidra::history
