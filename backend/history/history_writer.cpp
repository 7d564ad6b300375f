#include "history/history_writer.hpp"

#include <algorithm>
#include <cmath>

#include "history/history_schema.hpp"

namespace calidra::history {
namespace {

std::int64_t floor_to(std::int64_t time, std::chrono::milliseconds width) {
    return time - time % width.count();
}

std::int64_t ceil_to(std::int64_t time, std::chrono::milliseconds width) {
    return floor_to(time + width.count() - 1, width);
}

constexpr const char* kRollMinutes = R"sql(
INSERT OR REPLACE INTO minute(sensor, t, min, max, mean, count)
SELECT sensor, t - t % ?3, min(value), max(value), CAST(round(avg(value)) AS INTEGER), count(*)
FROM raw WHERE sensor IN (SELECT key FROM sensors) AND t >= ?1 AND t < ?2
GROUP BY sensor, t - t % ?3)sql";

constexpr const char* kRollHours = R"sql(
INSERT OR REPLACE INTO hour(sensor, t, min, max, mean, count)
SELECT sensor, t - t % ?3, min(min), max(max),
       CAST(round(CAST(sum(mean * count) AS REAL) / sum(count)) AS INTEGER), sum(count)
FROM minute WHERE sensor IN (SELECT key FROM sensors) AND t >= ?1 AND t < ?2
GROUP BY sensor, t - t % ?3)sql";

}  // namespace

HistoryWriter::HistoryWriter(Database& db, const HistorySettings& settings, SensorList sensor_list)
    : db_(db),
      settings_(settings),
      sensor_list_(std::move(sensor_list)),
      insert_recent_(
          db.prepare("INSERT OR REPLACE INTO recent(sensor, t, value) VALUES(?1, ?2, ?3)")),
      move_recent_(db.prepare(
          "INSERT OR REPLACE INTO raw(sensor, t, value) SELECT sensor, t, value FROM recent "
          "WHERE t < ?1 OR t >= ?1 + ?2 ORDER BY sensor, t")),
      drop_recent_(db.prepare("DELETE FROM recent WHERE t < ?1 OR t >= ?1 + ?2")),
      upsert_sensor_(db.prepare(
          "INSERT INTO sensors(id, name, sensor_type, category, hardware) "
          "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
          "sensor_type = excluded.sensor_type, category = excluded.category, "
          "hardware = excluded.hardware")),
      find_sensor_(db.prepare("SELECT key FROM sensors WHERE id = ?1")),
      roll_minutes_(db.prepare(kRollMinutes)),
      roll_hours_(db.prepare(kRollHours)),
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

// Buckets are rebuilt from the finer tier, never added to, so rolling a minute twice is
// harmless. That is what keeps a clock that jumps back correct: the progress mark moves
// back with it and the minutes it covers again are recomputed from all their readings.
// Buckets whose finer rows pruning has begun to remove are final and never rebuilt.
void HistoryWriter::roll_up(std::int64_t newest) {
    const auto minute_width = settings_.minute.width;
    const auto hour_width = settings_.hour.width;
    const std::int64_t minutes_floor = ceil_to(progress("raw pruned"), minute_width);
    const std::int64_t hours_floor = ceil_to(progress("minute pruned"), hour_width);
    std::int64_t minutes_until = progress(settings_.minute.table);
    std::int64_t hours_until = progress(settings_.hour.table);
    const std::int64_t open_minute = floor_to(newest, minute_width);
    if (open_minute < minutes_until) {
        const std::int64_t back_to = std::max(open_minute, minutes_floor);
        if (back_to < minutes_until) {
            set_progress(settings_.minute.table, back_to);
            set_progress(
                settings_.hour.table,
                std::min(hours_until, std::max(floor_to(back_to, hour_width), hours_floor)));
        }
        return;
    }
    if (open_minute == minutes_until) return;
    // Everything but the open minute, also readings a clock set back left behind.
    move_recent_.bind(1, open_minute).bind(2, minute_width.count());
    move_recent_.run();
    drop_recent_.bind(1, open_minute).bind(2, minute_width.count());
    drop_recent_.run();
    roll_minutes_.bind(1, std::max(minutes_until, minutes_floor))
        .bind(2, open_minute)
        .bind(3, minute_width.count());
    roll_minutes_.run();
    set_progress(settings_.minute.table, open_minute);

    const std::int64_t open_hour = floor_to(open_minute, hour_width);
    if (open_hour > hours_until) {
        roll_hours_.bind(1, std::max(hours_until, hours_floor))
            .bind(2, open_hour)
            .bind(3, hour_width.count());
        roll_hours_.run();
        set_progress(settings_.hour.table, open_hour);
    }
    prune(settings_.raw, newest, "raw pruned");
    prune(settings_.minute, newest, "minute pruned");
    prune(settings_.hour, newest, nullptr);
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

void HistoryWriter::prune(const Tier& tier, std::int64_t newest, const char* mark) {
    const std::string table = tier.table;
    const std::int64_t cutoff = newest - tier.retention.count();
    // The table name is one of three constants, never outside input.
    auto remove =
        db_.prepare("DELETE FROM " + table + " WHERE (sensor, t) IN (SELECT sensor, t FROM " +
                    table + " WHERE sensor IN (SELECT key FROM sensors) AND t < ?1 LIMIT ?2)");
    remove.bind(1, cutoff).bind(2, settings_.prune_step_rows);
    remove.run();
    if (mark != nullptr && cutoff > progress(mark)) set_progress(mark, cutoff);
}

}  // namespace calidra::history
