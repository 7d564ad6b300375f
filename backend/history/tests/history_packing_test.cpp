#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <thread>

#include "history/history_commands.hpp"
#include "history/history_schema.hpp"
#include "history/history_store.hpp"
#include "history/tests/history_test_support.hpp"

namespace calidra::history {
namespace {

using namespace testing;

// A file written before points were packed (fixtures/README.md): readings every 20 s from
// kNow to the newest, and more now and then.
const std::filesystem::path kUnpackedFile =
    std::filesystem::path(CALIDRA_HISTORY_FIXTURES_DIR) / "unpacked-history.sqlite3";
constexpr std::int64_t kFixtureNewest = kNow + 3 * kHour + 30 * kMinute + 20 * kSecond;

using PointsBySensor = std::map<std::string, std::vector<StoredPoint>>;

// Every point of an older file's table of one point per row, by sensor id.
PointsBySensor unpacked_points(Database& db, const std::string& table) {
    const std::string columns =
        table == "raw" ? "t, 1, value, value, value" : "t, count, min, mean, max";
    auto query = db.prepare("SELECT s.id, " + columns + " FROM " + table +
                            " JOIN sensors s ON s.key = sensor ORDER BY s.id, t");
    PointsBySensor points;
    while (query.step())
        points[query.text(0)].push_back({query.integer(1), query.integer(2), query.integer(3),
                                         query.integer(4), query.integer(5)});
    return points;
}

PointsBySensor packed_points(Database& db, const Tier& tier) {
    TierStore store(db, tier);
    auto sensors = db.prepare("SELECT id, key FROM sensors");
    PointsBySensor points;
    while (sensors.step())
        points[sensors.text(0)] =
            store.read(sensors.integer(1), 0, std::numeric_limits<std::int64_t>::max());
    return points;
}

std::string answer(HistoryStore& store, std::int64_t from, std::int64_t to) {
    return dispatch_history_command("get_history",
                                    R"({"sensorIds":["cpu","fan1","gone"],"from":)" +
                                        std::to_string(from) + R"(,"to":)" + std::to_string(to) +
                                        R"(,"maxPoints":2000})",
                                    store)
        ->text;
}

// The program opens a file of the earlier layout and keeps recording into it while it moves
// the rows over in small steps; queries answer the same before and after, and at the end
// every point the old rows held is stored as it was, beside the readings recorded since.
TEST(HistoryPacking, AnOlderFileIsPackedWhileRecordingWithoutLosingAPoint) {
    TempDirectory directory;
    const auto file = directory.path() / "history.sqlite3";
    std::filesystem::copy_file(kUnpackedFile, file);
    std::map<std::string, PointsBySensor> before;
    std::int64_t open_minute_readings = 0;
    {
        Database db(file);
        for (const char* table : {"raw", "minute", "hour"})
            before[table] = unpacked_points(db, table);
        open_minute_readings = query_integer(db, "SELECT count(*) FROM recent");
    }
    ASSERT_GT(before["raw"]["cpu"].size(), 300u);
    ASSERT_GT(before["minute"]["gone"].size(), 80u);
    ASSERT_GT(open_minute_readings, 0);

    HistorySettings settings;
    settings.file = file;
    settings.pack_step_rows = 50;
    settings.clock = [] { return static_cast<std::uint64_t>(kFixtureNewest); };
    const std::int64_t raw_from = kFixtureNewest - 2 * kHour + 10 * kMinute;
    const std::int64_t open_minute = kFixtureNewest - kFixtureNewest % kMinute;
    std::int64_t recorded = 0;
    {
        HistoryStore store(settings, [] {
            return std::vector{sensor("cpu", model::SensorType::temperature, "CPU Package"),
                               sensor("fan1", model::SensorType::fan, "CPU Fan")};
        });
        // Packing starts as soon as the file is open.
        for (int i = 0; i < 1000 && !store.stopped_reason().empty(); ++i)
            std::this_thread::sleep_for(10ms);
        const auto raw_answer = answer(store, raw_from, open_minute);
        const auto minute_answer = answer(store, kNow, open_minute);
        for (std::int64_t t = kFixtureNewest + 20 * kSecond; t <= open_minute + 2 * kMinute;
             t += 10 * kSecond) {
            store.record({reading("cpu", 45.5, t), reading("fan1", 1300.0, t)});
            recorded += 2;
        }
        store.settle();
        EXPECT_EQ(store.stopped_reason(), "");
        EXPECT_EQ(answer(store, raw_from, open_minute), raw_answer);
        EXPECT_EQ(answer(store, kNow, open_minute), minute_answer);
    }

    auto db = open_history_database(file);
    EXPECT_EQ(query_integer(*db,
                            "SELECT count(*) FROM sqlite_master WHERE name IN "
                            "('raw', 'minute', 'hour')"),
              0);
    // The raw tier lets go of what is older than its retention, as it always did.
    const std::int64_t raw_kept_from = open_minute + 2 * kMinute - 2 * kHour;
    std::int64_t raw_kept_before = 0;
    std::int64_t raw_kept_after = query_integer(*db, "SELECT count(*) FROM recent");
    for (const auto& tier : {settings.raw, settings.minute, settings.hour}) {
        const bool raw = tier.name == std::string("raw");
        for (auto& [id, points] : packed_points(*db, tier)) {
            std::map<std::int64_t, StoredPoint> stored;
            for (const auto& point : points) {
                stored[point.time] = point;
                if (raw && point.time >= raw_kept_from) ++raw_kept_after;
            }
            for (const auto& point : before[tier.name][id]) {
                if (raw && point.time < raw_kept_from) continue;
                if (raw) ++raw_kept_before;
                EXPECT_EQ(stored[point.time], point) << tier.name << " " << id << " " << point.time;
            }
        }
    }
    EXPECT_EQ(raw_kept_after, raw_kept_before + open_minute_readings + recorded);
}

}  // namespace
}  // namespace calidra::history
