#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "history/history_settings.hpp"
#include "history/sqlite_database.hpp"
#include "history/stored_points.hpp"

namespace calidra::history {

// One tier's points in the file: rows of one sensor's points over a block of time, packed
// (`{name}_blocks`), and, in a file written before points were packed and until they have
// all been moved, the older rows of one point each (`{name}`), read as if already packed.
class TierStore {
  public:
    // Throws SqliteError, as every member does.
    TierStore(Database& db, const Tier& tier);

    // The points of `sensor` in [from, to), oldest first.
    std::vector<StoredPoint> read(std::int64_t sensor, std::int64_t from, std::int64_t to);
    // Stores `points` (oldest first) for `sensor`, replacing any at the same times.
    void store(std::int64_t sensor, std::span<const StoredPoint> points);
    // Removes up to `max_rows` rows whose points all lie before `before`.
    void prune(std::int64_t before, std::int64_t max_rows);

    bool has_unpacked_rows() const { return unpacked_.has_value(); }
    // Moves up to `max_rows` of the older rows into packed ones; once none are left, drops
    // their table.
    void pack_unpacked_rows(std::int64_t max_rows);

  private:
    struct Unpacked {
        Statement read_range;
        Statement read_first;
        Statement remove_range;
    };

    std::vector<StoredPoint> read_block(std::int64_t sensor, std::int64_t start);
    void write_block(std::int64_t sensor, std::int64_t start, std::span<const StoredPoint> points);
    // Adds `points` (oldest first, all of one block) to what the block holds; where both
    // have a point at the same time, the newer one stays.
    void merge_into_block(std::int64_t sensor, std::span<const StoredPoint> points,
                          bool newer_than_stored);

    Database& db_;
    const Tier& tier_;
    Statement read_blocks_;
    Statement find_block_;
    Statement upsert_block_;
    Statement prune_;
    std::optional<Unpacked> unpacked_;
};

}  // namespace calidra::history
