#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/history_settings.hpp"
#include "history/sqlite_database.hpp"
#include "history/tier_store.hpp"
#include "model/records.hpp"

namespace calidra::history {

// Writes batches of readings into an open history database: the readings of the open
// minute, then, whenever a minute has closed, its readings into the raw tier, its minute
// buckets, the hours that closed with it, and one step of pruning per tier. Every batch is
// one transaction, so a killed program loses at most the batch it was writing.
class HistoryWriter {
  public:
    using SensorList = std::function<std::vector<model::SensorInfo>()>;

    HistoryWriter(Database& db, const HistorySettings& settings, SensorList sensor_list);

    // Throws SqliteError; the database is then as it was before the batch.
    void write(const std::vector<model::SensorReading>& readings);

    // Whether the file has work left for the moments without batches: rows of a file
    // written before points were packed still to be packed, or the space that left free
    // still to be given back.
    bool has_background_work() const;
    // One step of that work, in a transaction of its own: up to `pack_step_rows` rows, or
    // the file's compaction (VACUUM) once every row is packed. Throws SqliteError.
    void background_step();

  private:
    std::int64_t sensor_key(const std::string& id);
    void store_sensors(const std::vector<model::SensorInfo>& sensors);
    void roll_up(std::int64_t newest);
    void move_recent(std::int64_t open_minute);
    // Rebuilds the buckets of `coarser` in [from, to) from the points of `finer`.
    void roll(TierStore& finer, TierStore& coarser, std::int64_t width, std::int64_t from,
              std::int64_t to);
    // The progress marks: how far each bucket tier is rolled up ("minute", "hour") and
    // below which time pruning may have removed rows ("raw pruned", "minute pruned").
    std::int64_t progress(const std::string& name);
    void set_progress(const std::string& name, std::int64_t until);
    void prune(TierStore& store, const Tier& tier, std::int64_t newest, const char* mark);

    Database& db_;
    const HistorySettings& settings_;
    SensorList sensor_list_;
    std::unordered_map<std::string, std::int64_t> keys_;
    std::unordered_map<std::string, std::int64_t> progress_;
    TierStore raw_;
    TierStore minute_;
    TierStore hour_;
    bool compaction_due_;
    Statement insert_recent_;
    Statement take_recent_;
    Statement drop_recent_;
    Statement upsert_sensor_;
    Statement find_sensor_;
    Statement sensor_keys_;
    Statement read_progress_;
    Statement write_progress_;
};

}  // namespace calidra::history
