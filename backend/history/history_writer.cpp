#include "history/history_writer.hpp"

#include <algorithm>
#include <cmath>

#include "history/history_schema.hpp"

namespace calidra::history {
namespace {

std::int64_t ceil_to(std::int64_t time, std::chrono::milliseconds width) {
    return floor_to(time + width.count() - 1, width);
}

}  // namespace

HistoryWriter::HistoryWriter(Database& db, const HistorySettings& settings, SensorList sensor_list)
    : db_(db),
      settings_(settings),
      sensor_list_(std::move(sensor_list)),
      raw_(db, settings.raw),
      minute_(db, settings.minute),
      hour_(db, settings.hour),
      compaction_due_(mostly_free_pages(db)),
      insert_recent_(
          db.prepare("INSERT OR REPLACE INTO recent(sensor, t, value) VALUES(?1, ?2, ?3)")),
      take_recent_(db.prepare("SELECT sensor, t, value FROM recent WHERE t < ?1 OR t >= ?1 + ?2 "
                              "ORDER BY sensor, t")),
      drop_recent_(db.prepare("DELETE FROM recent WHERE t < ?1 OR t >= ?1 + ?2")),
      upsert_sensor_(db.prepare(
          "INSERT INTO sensors(id, name, sensor_type, category, hardware) "
          "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
          "sensor_type = excluded.sensor_type, category = excluded.category, "
          "hardware = excluded.hardware")),
      find_sensor_(db.prepare("SELECT key FROM sensors WHERE id = ?1")),
      sensor_keys_(db.prepare("SELECT key FROM sensors ORDER BY key")),
      read_progress_(db.prepare("SELECT until FROM progress WHERE name = ?1")),
      write_progress_(db.prepare("INSERT OR REPLACE INTO progress(name, until) VALUES(?1, ?2)")) {}

void HistoryWriter::store_sensors(const std::vector<model::SensorInfo>& sensors) {
    for (const auto& sensor : sensors) {
        upsert_sensor_.bind(1, sensor.id)
            .bind(2, sensor.name)
            .bind(3, model::json_name(sensor.sensorType))
            .bind(4, sensor.category)
            .bind(5, sensor.hardwareName);
        upsert_sensor_.run();
    }
}

// A sensor's key is looked up once per program run; the first reading of an unknown id
// stores the whole current sensor list, which also refreshes names that changed since the
// last run.
std::int64_t HistoryWriter::sensor_key(const std::string& id) {
    if (const auto known = keys_.find(id); known != keys_.end()) return known->second;
    const auto sensors = sensor_list_();
    store_sensors(sensors);
    // Nothing is known of an unlisted sensor but its id, not even its unit.
    if (std::none_of(sensors.begin(), sensors.end(),
                     [&](const model::SensorInfo& sensor) { return sensor.id == id; })) {
        auto unlisted = db_.prepare(
            "INSERT OR IGNORE INTO sensors(id, name, sensor_type, category, hardware) "
            "VALUES(?1, ?1, '', '', '')");
        unlisted.bind(1, id);
        unlisted.run();
    }
    find_sensor_.bind(1, id);
    find_sensor_.step();
    const auto key = find_sensor_.integer(0);
    find_sensor_.reset();
    keys_.emplace(id, key);
    return key;
}

void HistoryWriter::write(const std::vector<model::SensorReading>& readings) {
    Transaction transaction(db_);
    std::int64_t newest = -1;
    try {
        for (const auto& reading : readings) {
            if (!std::isfinite(reading.temperature)) continue;
            const auto time = static_cast<std::int64_t>(reading.timestamp);
            insert_recent_.bind(1, sensor_key(reading.sensorId))
                .bind(2, time)
                .bind(3,
                      static_cast<std::int64_t>(std::llround(reading.temperature * kValueScale)));
            insert_recent_.run();
            newest = std::max(newest, time);
        }
        if (newest >= 0) roll_up(newest);
        transaction.commit();
    } catch (...) {
        // Keys and marks learnt inside a rolled-back transaction may not exist.
        keys_.clear();
        progress_.clear();
        throw;
    }
}

bool HistoryWriter::has_background_work() const {
    return raw_.has_unpacked_rows() || minute_.has_unpacked_rows() || hour_.has_unpacked_rows() ||
           compaction_due_;
}

void HistoryWriter::background_step() {
    for (auto* tier : {&raw_, &minute_, &hour_}) {
        if (!tier->has_unpacked_rows()) continue;
        Transaction transaction(db_);
        tier->pack_unpacked_rows(settings_.pack_step_rows);
        transaction.commit();
        if (!has_background_work()) compaction_due_ = mostly_free_pages(db_);
        return;
    }
    if (!compaction_due_) return;
    compaction_due_ = false;
    try {
        db_.execute("VACUUM");
        // VACUUM passes the whole file through the WAL, which would otherwise keep that size.
        db_.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const SqliteError& error) {
        // Compacting only gives space back: a disk too full for the copy it makes leaves the
        // file as it is, and recording goes on; the next start tries again.
        if (error.corrupt()) throw;
    }
}

// Buckets are rebuilt from the finer tier, never added to, so rolling a minute twice is
// harmless. That is what keeps a clock that jumps back correct: the progress mark moves
// back with it and the minutes it covers again are recomputed from all their readings.
// Buckets whose finer rows pruning has begun to remove are final and never rebuilt.
void HistoryWriter::roll_up(std::int64_t newest) {
    const auto minute_width = settings_.minute.width;
    const auto hour_width = settings_.hour.width;
    const std::int64_t minutes_floor = ceil_to(progress("raw pruned"), minute_width);
    const std::int64_t hours_floor = ceil_to(progress("minute pruned"), hour_width);
    std::int64_t minutes_until = progress(settings_.minute.name);
    std::int64_t hours_until = progress(settings_.hour.name);
    const std::int64_t open_minute = floor_to(newest, minute_width);
    if (open_minute < minutes_until) {
        const std::int64_t back_to = std::max(open_minute, minutes_floor);
        if (back_to < minutes_until) {
            set_progress(settings_.minute.name, back_to);
            set_progress(
                settings_.hour.name,
                std::min(hours_until, std::max(floor_to(back_to, hour_width), hours_floor)));
        }
        return;
    }
    if (open_minute == minutes_until) return;
    move_recent(open_minute);
    roll(raw_, minute_, minute_width.count(), std::max(minutes_until, minutes_floor), open_minute);
    set_progress(settings_.minute.name, open_minute);

    const std::int64_t open_hour = floor_to(open_minute, hour_width);
    if (open_hour > hours_until) {
        roll(minute_, hour_, hour_width.count(), std::max(hours_until, hours_floor), open_hour);
        set_progress(settings_.hour.name, open_hour);
    }
    prune(raw_, settings_.raw, newest, "raw pruned");
    prune(minute_, settings_.minute, newest, "minute pruned");
    prune(hour_, settings_.hour, newest, nullptr);
}

// Everything but the open minute, also readings a clock set back left behind, goes to
// the raw tier.
void HistoryWriter::move_recent(std::int64_t open_minute) {
    const std::int64_t width = settings_.minute.width.count();
    std::vector<StoredPoint> readings;
    std::int64_t sensor = 0;
    take_recent_.bind(1, open_minute).bind(2, width);
    while (take_recent_.step()) {
        if (!readings.empty() && take_recent_.integer(0) != sensor) {
            raw_.store(sensor, readings);
            readings.clear();
        }
        sensor = take_recent_.integer(0);
        const std::int64_t value = take_recent_.integer(2);
        readings.push_back({take_recent_.integer(1), 1, value, value, value});
    }
    take_recent_.reset();
    if (!readings.empty()) raw_.store(sensor, readings);
    drop_recent_.bind(1, open_minute).bind(2, width);
    drop_recent_.run();
}

void HistoryWriter::roll(TierStore& finer, TierStore& coarser, std::int64_t width,
                         std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> sensors;
    while (sensor_keys_.step())
        sensors.push_back(sensor_keys_.integer(0));
    sensor_keys_.reset();
    for (const std::int64_t sensor : sensors) {
        const auto points = finer.read(sensor, from, to);
        if (points.empty()) continue;
        std::vector<StoredPoint> buckets;
        for (const auto& group : group_points(points, width))
            buckets.push_back(
                {group.time, group.count, group.min, std::llround(group.mean()), group.max});
        coarser.store(sensor, buckets);
    }
}

// Read from the file once, then kept here: this writer is the file's only one.
std::int64_t HistoryWriter::progress(const std::string& name) {
    if (const auto known = progress_.find(name); known != progress_.end()) return known->second;
    read_progress_.bind(1, name);
    const std::int64_t until = read_progress_.step() ? read_progress_.integer(0) : 0;
    read_progress_.reset();
    progress_.emplace(name, until);
    return until;
}

void HistoryWriter::set_progress(const std::string& name, std::int64_t until) {
    write_progress_.bind(1, name).bind(2, until);
    write_progress_.run();
    progress_[name] = until;
}

void HistoryWriter::prune(TierStore& store, const Tier& tier, std::int64_t newest,
                          const char* mark) {
    const std::int64_t cutoff = newest - tier.retention.count();
    store.prune(cutoff, settings_.prune_step_rows);
    if (mark != nullptr && cutoff > progress(mark)) set_progress(mark, cutoff);
}

}  // namespace calidra::history
