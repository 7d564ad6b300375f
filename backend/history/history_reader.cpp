#include "history/history_reader.hpp"

#include <algorithm>

#include "history/history_schema.hpp"

namespace calidra::history {
namespace {

std::int64_t ceil_div(std::int64_t value, std::int64_t divisor) {
    return (value + divisor - 1) / divisor;
}

// Raw rows are grouped like buckets, so all three tiers answer with one statement shape.
std::string range_query(const Tier& tier) {
    const std::string table = tier.table;
    const bool raw = table == "raw";
    // The table and column names are constants of this file, never outside input.
    const std::string min = raw ? "min(value)" : "min(min)";
    const std::string max = raw ? "max(value)" : "max(max)";
    const std::string mean = raw ? "avg(value)" : "CAST(sum(mean * count) AS REAL) / sum(count)";
    return "SELECT t - t % ?4 AS bucket, " + min + ", " + mean + ", " + max + " FROM " + table +
           " WHERE sensor = (SELECT key FROM sensors WHERE id = ?1) AND t >= ?2 AND t < ?3"
           " GROUP BY bucket ORDER BY bucket";
}

}  // namespace

ReadPlan plan_read(const HistorySettings& settings, std::int64_t from, std::int64_t to,
                   std::int64_t now, std::int64_t max_points) {
    const Tier* tier = &settings.hour;
    for (const Tier* finer : {&settings.minute, &settings.raw})
        if (from >= now - finer->retention.count()) tier = finer;
    const std::int64_t step = tier->width.count();
    if (max_points == 0) return {tier, step};
    const std::int64_t span = std::max<std::int64_t>(to - from, 1);
    return {tier, ceil_div(ceil_div(span, max_points), step) * step};
}

std::vector<SensorSeries> read_history(Database& db, const ReadPlan& plan,
                                       const std::vector<std::string>& sensor_ids,
                                       std::int64_t from, std::int64_t to) {
    auto query = db.prepare(range_query(*plan.tier));
    std::vector<SensorSeries> series;
    series.reserve(sensor_ids.size());
    for (const auto& id : sensor_ids) {
        auto& one = series.emplace_back(SensorSeries{id, {}});
        query.bind(1, id).bind(2, from).bind(3, to).bind(4, plan.width);
        while (query.step()) {
            one.points.push_back({query.integer(0), query.real(1) / kValueScale,
                                  query.real(2) / kValueScale, query.real(3) / kValueScale});
        }
        query.reset();
    }
    return series;
}

std::vector<StoredSensor> read_sensors(Database& db, const std::vector<std::string>& sensor_ids) {
    auto query =
        db.prepare("SELECT id, name, sensor_type, category, hardware FROM sensors WHERE id = ?1");
    std::vector<StoredSensor> sensors;
    for (const auto& id : sensor_ids) {
        query.bind(1, id);
        if (query.step())
            sensors.push_back(
                {query.text(0), query.text(1), query.text(2), query.text(3), query.text(4)});
        query.reset();
    }
    return sensors;
}

}  // namespace calidra::history
