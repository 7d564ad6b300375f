#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/history_settings.hpp"
#include "history/sqlite_database.hpp"

namespace calidra::history {

// One point of a series: a reading (min, mean and max equal) or a group of `count` readings.
struct HistoryPoint {
    std::int64_t time;
    double min;
    double mean;
    double max;
    std::int64_t count;
};

struct SensorSeries {
    std::string sensor_id;
    std::vector<HistoryPoint> points;
};

// What the history knows of a sensor, also after it has gone.
struct StoredSensor {
    std::string id;
    std::string name;
    std::string sensor_type;
    std::string category;
    std::string hardware;
};

// The tier a range is read from and the width its points are grouped into.
struct ReadPlan {
    const Tier* tier;
    std::int64_t width;
};

// The finest tier that still holds `from` (at `now`), its rows grouped into as few
// multiples of its width as keep the range within `max_points` points. Zero `max_points`
// means no limit: every stored point of that tier.
ReadPlan plan_read(const HistorySettings& settings, std::int64_t from, std::int64_t to,
                   std::int64_t now, std::int64_t max_points);

// The series of `sensor_ids`, in that order, over [from, to); a sensor without history has
// no points. Throws SqliteError.
std::vector<SensorSeries> read_history(Database& db, const ReadPlan& plan,
                                       const std::vector<std::string>& sensor_ids,
                                       std::int64_t from, std::int64_t to);

// The stored description of each of `sensor_ids` that the history knows.
std::vector<StoredSensor> read_sensors(Database& db, const std::vector<std::string>& sensor_ids);

}  // namespace calidra::history
