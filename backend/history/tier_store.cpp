/*
 * Keeps one tier's points per sensor in SQLite by packing all points that fall in one block of
 * time into a single encoded row of `{name}_blocks`, keyed by sensor and block start. Every write
 * goes through merge_into_block, which decodes the stored block, merges the new points in with
 * merge_points and upserts the re-encoded blob. The prepared statements are made once in the
 * constructor, bound for each call and reset after it. When the older one-point-per-row table
 * named after the tier exists, read merges its rows with the packed ones. pack_unpacked_rows moves
 * those rows over in batches until that table is empty, then drops it.
 */
#include "history/tier_store.hpp"

#include <algorithm>
#include <string>

#include "history/block_codec.hpp"

namespace calidra::history {
namespace {

// step returning a row means sqlite_master lists a table of that name.
bool table_exists(Database& db, const std::string& name) {
    auto query = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    query.bind(1, name);
    return query.step();
}

// The older rows' columns in the order of StoredPoint; the raw tier's rows held a reading.
std::string unpacked_columns(const Tier& tier) {
    // A raw row stands for count 1 with min, mean and max all equal to its value, so a row (5000,
    // 40000) reads as {5000, 1, 40000, 40000, 40000}.
    return std::string(tier.name) == "raw" ? "t, 1, value, value, value"
                                           : "t, count, min, mean, max";
}

// Reads five integer columns starting at `first_column`; read_first puts the sensor key in column
// 0, so its caller passes 1.
StoredPoint point_at(const Statement& row, int first_column) {
    return {row.integer(first_column), row.integer(first_column + 1), row.integer(first_column + 2),
            row.integer(first_column + 3), row.integer(first_column + 4)};
}

// Consecutive points of one block, from a list of points oldest first.
template <typename Visit>
void for_each_block(std::span<const StoredPoint> points, std::chrono::milliseconds block,
                    Visit visit) {
    auto first = points.begin();
    while (first != points.end()) {
        const std::int64_t start = floor_to(first->time, block);
        // A run ends at the first point at or past its block's end: with one-hour blocks, points
        // at 0:10, 0:50 and 1:05 go out as [0:10, 0:50] and then [1:05]. An empty list visits
        // nothing.
        const auto end = std::find_if(first, points.end(), [&](const StoredPoint& point) {
            return point.time >= start + block.count();
        });
        visit(std::span<const StoredPoint>(first, end));
        first = end;
    }
}

std::string blocks_table(const Tier& tier) {
    return std::string(tier.name) + "_blocks";
}

}  // namespace

// Table names come from the settings' constants, never from outside input.
TierStore::TierStore(Database& db, const Tier& tier)
    : db_(db),
      tier_(tier),
      read_blocks_(db.prepare("SELECT start, points FROM " + blocks_table(tier) +
                              " WHERE sensor = ?1 AND start > ?2 AND start < ?3 ORDER BY start")),
      find_block_(db.prepare("SELECT points FROM " + blocks_table(tier) +
                             " WHERE sensor = ?1 AND start = ?2")),
      upsert_block_(db.prepare("INSERT INTO " + blocks_table(tier) +
                               "(sensor, start, points) VALUES(?1, ?2, ?3) ON CONFLICT(sensor, "
                               "start) DO UPDATE SET points = excluded.points")),
      prune_(db.prepare("DELETE FROM " + blocks_table(tier) +
                        " WHERE rowid IN (SELECT rowid FROM " + blocks_table(tier) +
                        " WHERE sensor IN (SELECT key FROM sensors) AND start <= ?1 LIMIT ?2)")) {
    // The older table is optional; without it unpacked_ stays empty and both read and
    // pack_unpacked_rows skip it.
    const std::string table = tier.name;
    if (!table_exists(db, table)) return;
    // read_first orders rows by sensor then time, so one batch keeps each sensor's rows together;
    // remove_range deletes an inclusive span of one sensor.
    unpacked_.emplace(Unpacked{
        db.prepare("SELECT " + unpacked_columns(tier) + " FROM " + table +
                   " WHERE sensor = ?1 AND t >= ?2 AND t < ?3 ORDER BY t"),
        db.prepare("SELECT sensor, " + unpacked_columns(tier) + " FROM " + table +
                   " ORDER BY sensor, t LIMIT ?1"),
        db.prepare("DELETE FROM " + table + " WHERE sensor = ?1 AND t >= ?2 AND t <= ?3"),
    });
}

std::vector<StoredPoint> TierStore::read(std::int64_t sensor, std::int64_t from, std::int64_t to) {
    std::vector<StoredPoint> packed;
    // Selecting starts in (from − block, to) finds every block that can hold a point in [from,
    // to): with one-hour blocks and from at 2:30, the lower bound is 1:30, so the block starting
    // 2:00 is read. The points are then filtered to the exact range.
    read_blocks_.bind(1, sensor).bind(2, from - tier_.block.count()).bind(3, to);
    while (read_blocks_.step()) {
        const std::int64_t start = read_blocks_.integer(0);
        for (const auto& point :
             decode_block({start, tier_.block.count(), tier_.step.count()}, read_blocks_.blob(1)))
            if (point.time >= from && point.time < to) packed.push_back(point);
    }
    read_blocks_.reset();
    if (!unpacked_) return packed;
    std::vector<StoredPoint> unpacked;
    auto& range = unpacked_->read_range;
    range.bind(1, sensor).bind(2, from).bind(3, to);
    while (range.step())
        unpacked.push_back(point_at(range, 0));
    range.reset();
    // merge_points keeps its second argument's point at equal times, so packed points win over
    // older rows at the same time.
    return merge_points(unpacked, packed);
}

void TierStore::store(std::int64_t sensor, std::span<const StoredPoint> points) {
    for_each_block(points, tier_.block, [&](std::span<const StoredPoint> block) {
        // true treats the incoming points as newer, so they replace stored points at the same
        // times.
        merge_into_block(sensor, block, true);
    });
}

void TierStore::prune(std::int64_t before, std::int64_t max_rows) {
    // A block starting at s holds points up to s + block, so only starts at or below before −
    // block are wholly old: with one-hour blocks and before at 5:00, blocks starting 4:00 or
    // earlier go. Only sensors listed in `sensors` are pruned.
    prune_.bind(1, before - tier_.block.count()).bind(2, max_rows);
    prune_.run();
}

void TierStore::pack_unpacked_rows(std::int64_t max_rows) {
    if (!unpacked_) return;
    std::vector<std::pair<std::int64_t, StoredPoint>> rows;
    auto& first = unpacked_->read_first;
    first.bind(1, max_rows);
    while (first.step())
        rows.emplace_back(first.integer(0), point_at(first, 1));
    first.reset();
    // An empty batch means every row has been moved; the statements on the table are destroyed
    // before the table is dropped.
    if (rows.empty()) {
        unpacked_.reset();
        db_.execute("DROP TABLE " + std::string(tier_.name));
        return;
    }
    std::vector<StoredPoint> points;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        points.push_back(rows[i].second);
        // A sensor's run ends where the next row belongs to another sensor or the batch ends; only
        // then is that run merged and removed.
        if (i + 1 < rows.size() && rows[i + 1].first == rows[i].first) continue;
        // Rows packed earlier, or written since, were written after these.
        for_each_block(points, tier_.block, [&](std::span<const StoredPoint> block) {
            // false makes the already packed point stay wherever times collide.
            merge_into_block(rows[i].first, block, false);
        });
        // Removes exactly the span just merged, from the run's first to its last time inclusive.
        unpacked_->remove_range.bind(1, rows[i].first)
            .bind(2, points.front().time)
            .bind(3, points.back().time);
        unpacked_->remove_range.run();
        points.clear();
    }
}

// Returns an empty list when no block is stored at exactly this start.
std::vector<StoredPoint> TierStore::read_block(std::int64_t sensor, std::int64_t start) {
    find_block_.bind(1, sensor).bind(2, start);
    std::vector<StoredPoint> points;
    if (find_block_.step())
        points =
            decode_block({start, tier_.block.count(), tier_.step.count()}, find_block_.blob(0));
    find_block_.reset();
    return points;
}

void TierStore::write_block(std::int64_t sensor, std::int64_t start,
                            std::span<const StoredPoint> points) {
    // ON CONFLICT replaces the blob of an existing (sensor, start), so a block keeps a single row.
    upsert_block_.bind(1, sensor).bind(2, start).bind_blob(
        3, encode_block({start, tier_.block.count(), tier_.step.count()}, points));
    upsert_block_.run();
}

void TierStore::merge_into_block(std::int64_t sensor, std::span<const StoredPoint> points,
                                 bool newer_than_stored) {
    // The first point picks the block; callers pass points of one block only, as for_each_block
    // splits them.
    const std::int64_t start = floor_to(points.front().time, tier_.block);
    const auto stored = read_block(sensor, start);
    write_block(sensor, start,
                newer_than_stored ? merge_points(stored, points) : merge_points(points, stored));
}

}  // namespace calidra::history
