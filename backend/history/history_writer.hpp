#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/history_settings.hpp"
#include "history/sqlite_database.hpp"
#include "model/records.hpp"

namespace calidra::history {

// Writes batches of readings into an open history database: raw rows, then, whenever a
// minute has closed, its readings into the raw tier, its minute buckets, the hours that closed with
// it, and one step of pruning per tier. Every batch is one transaction, so a killed program loses
// at most the batch it was writing.
class HistoryWriter {
  public:
    using SensorList = std::function<std::vector<model::SensorInfo>()>;

    HistoryWriter(Database& db, const HistorySettings& settings, SensorList sensor_list);

    // Throws SqliteError; the database is then as it was before the batch.
    void write(const std::vector<model::SensorReading>& readings);

  private:
    std::int64_t sensor_key(const std::string& id);
    void store_sensors(const std::vector<model::SensorInfo>& sensors);
    void roll_up(std::int64_t newest);
    // The progress marks: how far each bucket tier is rolled up ("minute", "hour") and
    // below which time pruning may have removed rows ("raw pruned", "minute pruned").
    std::int64_t progress(const std::string& name);
    void set_progress(const std::string& name, std::int64_t until);
    void prune(const Tier& tier, std::int64_t newest, const char* mark);

    Database& db_;
    const HistorySettings& settings_;
    SensorList sensor_list_;
    std::unordered_map<std::string, std::int64_t> keys_;
    std::unordered_map<std::string, std::int64_t> progress_;
    Statement insert_recent_;
    Statement move_recent_;
    Statement drop_recent_;
    Statement upsert_sensor_;
    Statement find_sensor_;
    Statement roll_minutes_;
    Statement roll_hours_;
    Statement read_progress_;
    Statement write_progress_;
};

}  // namespace calidra::history
