/*
 * Turns a requested time range into a tier and a point width, then reads each sensor's stored
 * points from that tier. When the tier is raw, it adds the open minute's readings, then groups the
 * points into that width and scales them back from thousandths. plan_read decides what
 * read_history reads; read_sensors separately returns the stored descriptions.
 */
#include "history/history_reader.hpp"

#include <algorithm>

#include "history/history_schema.hpp"
#include "history/tier_store.hpp"

namespace calidra::history {
namespace {

// Rounds up; meant for a non-negative value and a positive divisor.
std::int64_t ceil_div(std::int64_t value, std::int64_t divisor) {
    return (value + divisor - 1) / divisor;
}

}  // namespace

ReadPlan plan_read(const HistorySettings& settings, std::int64_t from, std::int64_t to,
                   std::int64_t now, std::int64_t max_points) {
    // Starts from the coarsest tier and moves to a finer one whenever that tier's retention still
    // reaches back to `from`.
    const Tier* tier = &settings.hour;
    for (const Tier* finer : {&settings.minute, &settings.raw})
        if (from >= now - finer->retention.count()) tier = finer;
    const std::int64_t step = tier->width.count();
    if (max_points == 0) return {tier, step};
    const std::int64_t span = std::max<std::int64_t>(to - from, 1);
    // The width is the span over max_points, rounded up to whole multiples of the tier's width: an
    // hour of raw readings (3,600,000 ms) at 500 points gives 7,200, then 8 steps of 1000, so a
    // width of 8000 and 450 points.
    return {tier, ceil_div(ceil_div(span, max_points), step) * step};
}

// The raw tier also answers with the open minute's readings, which are not in it yet.
std::vector<SensorSeries> read_history(Database& db, const ReadPlan& plan,
                                       const std::vector<std::string>& sensor_ids,
                                       std::int64_t from, std::int64_t to) {
    TierStore tier(db, *plan.tier);
    const bool raw = std::string_view(plan.tier->name) == "raw";
    auto recent = db.prepare(
        "SELECT t, value FROM recent WHERE sensor = ?1 AND t >= ?2 AND t < ?3 ORDER BY t");
    auto find_key = db.prepare("SELECT key FROM sensors WHERE id = ?1");
    std::vector<SensorSeries> series;
    series.reserve(sensor_ids.size());
    for (const auto& id : sensor_ids) {
        // The entry goes in before the lookup, so an unknown sensor still holds its place in the
        // order, with no points.
        auto& one = series.emplace_back(SensorSeries{id, {}});
        find_key.bind(1, id);
        const bool known = find_key.step();
        const std::int64_t key = known ? find_key.integer(0) : 0;
        find_key.reset();
        if (!known) continue;
        auto points = tier.read(key, from, to);
        if (raw) {
            std::vector<StoredPoint> open_minute;
            recent.bind(1, key).bind(2, from).bind(3, to);
            while (recent.step()) {
                const std::int64_t value = recent.integer(1);
                open_minute.push_back({recent.integer(0), 1, value, value, value});
            }
            recent.reset();
            points = merge_points(points, open_minute);
        }
        for (const auto& group : group_points(points, plan.width))
            one.points.push_back({group.time, static_cast<double>(group.min) / kValueScale,
                                  group.mean() / kValueScale,
                                  static_cast<double>(group.max) / kValueScale, group.count});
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
