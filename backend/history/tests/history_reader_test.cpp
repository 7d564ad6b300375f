/*
 * Tests how reads are planned and carried out: `plan_read` picks a tier and a grouping width for a
 * time span and a point limit, and `read_history` merges stored buckets into points of that width.
 * A table of spans and limits is checked against the chosen tier and width. A small database
 * written through `HistoryWriter` checks how buckets are grouped.
 */
#include "history/history_reader.hpp"

#include <gtest/gtest.h>

#include "history/history_schema.hpp"
#include "history/history_writer.hpp"
#include "history/tests/history_test_support.hpp"

namespace calidra::history {
namespace {

using namespace testing;

// The expected widths are span ÷ tier step ÷ max points, rounded up: 3600 s over 1500 points gives
// 3 s, 1440 minutes over 1000 gives 2 min, 43200 minutes over 500 gives 87 min, and 8760 hours
// over 2000 gives 5 h. A limit of 0 keeps the tier step as the width. The "3 h ago" case goes past
// the raw tier, so the minute tier is chosen.
TEST(PlanRead, FinestTierThatHoldsTheRangeGroupedWithinMaxPoints) {
    const HistorySettings settings;
    struct Case {
        const char* name;
        std::int64_t span;
        std::int64_t max_points;
        std::string tier;
        std::int64_t width;
    } cases[] = {
        {"live 15 min", 15 * kMinute, 900, "raw", kSecond},
        {"1 h in 1500 points", kHour, 1500, "raw", 3 * kSecond},
        {"1 h, no limit", kHour, 0, "raw", kSecond},
        {"24 h in 1500 points", kDay, 1500, "minute", kMinute},
        {"24 h in 1000 points", kDay, 1000, "minute", 2 * kMinute},
        {"30 d in 2000 points", 30 * kDay, 2000, "minute", 22 * kMinute},
        {"30 d in 500 points", 30 * kDay, 500, "minute", 87 * kMinute},
        {"1 y in 2000 points", 365 * kDay, 2000, "hour", 5 * kHour},
        {"3 h ago, beyond raw", 3 * kHour, 2000, "minute", kMinute},
    };
    for (const auto& c : cases) {
        const auto plan = plan_read(settings, kNow - c.span, kNow, kNow, c.max_points);
        EXPECT_EQ(plan.tier->name, c.tier) << c.name;
        EXPECT_EQ(plan.width, c.width) << c.name;
    }
}

// Buckets grouped into wider points keep the extremes and weigh each mean by its count.
TEST(ReadHistory, GroupsBucketsByCountWeightedMean) {
    TempDirectory directory;
    HistorySettings settings;
    settings.file = directory.path() / "history.sqlite3";
    auto db = open_history_database(settings.file);
    HistoryWriter writer(*db, settings, [] {
        return std::vector{sensor("cpu", model::SensorType::temperature, "CPU")};
    });
    const std::int64_t start = kNow - kHour;
    // Minute 0: one reading of 10; minute 1: three of 50, 60, 70; minute 2 closes them.
    writer.write({reading("cpu", 10.0, start)});
    for (int i = 0; i < 3; ++i)
        writer.write({reading("cpu", 50.0 + 10 * i, start + kMinute + i * kSecond)});
    writer.write({reading("cpu", 0.0, start + 2 * kMinute)});

    // A two-minute width merges minute 0 (count 1, value 10) and minute 1 (count 3, values 50 to
    // 70) into one point. Its mean is (10 × 1 + 60 × 3) / 4 = 47.5.
    const ReadPlan by_two_minutes{&settings.minute, 2 * kMinute};
    // The unknown id still gets its own series, left empty, so that the series stay in the same
    // order as the ids.
    const auto series =
        read_history(*db, by_two_minutes, {"cpu", "unknown"}, start, start + 2 * kMinute);
    ASSERT_EQ(series.size(), 2u);
    ASSERT_EQ(series[0].points.size(), 1u);
    const auto& point = series[0].points[0];
    EXPECT_EQ(point.time, start);
    EXPECT_EQ(point.min, 10.0);
    EXPECT_EQ(point.max, 70.0);
    EXPECT_DOUBLE_EQ(point.mean, 47.5);
    EXPECT_TRUE(series[1].points.empty());

    // At raw one-second width, the range from minute 1 on returns four readings: 50, 60, 70, and
    // the 0 that closed the minute. Each is its own point, so min and mean are both the reading.
    const ReadPlan raw{&settings.raw, kSecond};
    const auto readings = read_history(*db, raw, {"cpu"}, start + kMinute, start + kHour);
    ASSERT_EQ(readings[0].points.size(), 4u);
    EXPECT_EQ(readings[0].points[1].mean, 60.0);
    EXPECT_EQ(readings[0].points[1].min, 60.0);
}

}  // namespace
}  // namespace calidra::history
