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
    // The table names are constants, never outside input.
    if (table == "raw")
        return "SELECT t - t % ?4 AS bucket, min(value), avg(value), max(value) FROM ("
               "SELECT t, value FROM raw WHERE sensor = ?1 AND t >= ?2 AND t < ?3 UNION ALL "
               "SELECT t, value FROM recent WHERE sensor = ?1 AND t >= ?2 AND t < ?3)"
               " GROUP BY bucket ORDER BY bucket";
    return "SELECT t - t % ?4 AS bucket, min(min), CAST(sum(mean * count) AS REAL) / sum(count),"
           " max(max) FROM " +
           table + " WHERE sensor = ?1 AND t >= ?2 AND t < ?3 GROUP BY bucket ORDER BY bucket";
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
    auto find_key = db.prepare("SELECT key FROM sensors WHERE id = ?1");
    std::vector<SensorSeries> series;
    series.reserve(sensor_ids.size());
    for (const auto& id : sensor_ids) {
        auto& one = series.emplace_back(SensorSeries{id, {}});
        find_key.bind(1, id);
        const bool known = find_key.step();
        const std::int64_t key = known ? find_key.integer(0) : 0;
        find_key.reset();
        if (!known) continue;
        query.bind(1, key).bind(2, from).bind(3, to).bind(4, plan.width);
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
