#include "history/history_writer.hpp"

#include <gtest/gtest.h>

#include "history/history_schema.hpp"
#include "history/tests/history_test_support.hpp"

namespace calidra::history {
namespace {

using namespace testing;
using model::SensorType;

struct Bucket {
    std::int64_t time;
    double min;
    double max;
    double mean;
    std::int64_t count;
    bool operator==(const Bucket&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bucket& b) {
    return out << "{" << b.time << " " << b.min << ".." << b.max << " mean " << b.mean << " n "
               << b.count << "}";
}

class HistoryWriterTest : public ::testing::Test {
  protected:
    HistoryWriterTest() {
        settings_.file = directory_.path() / "history.sqlite3";
        db_ = open_history_database(settings_.file);
        writer_ = std::make_unique<HistoryWriter>(*db_, settings_, [this] { return sensors_; });
    }

    void write_each_second(const std::string& id, std::int64_t from, std::int64_t until,
                           double value) {
        for (std::int64_t t = from; t < until; t += 1000)
            writer_->write({reading(id, value, t)});
    }

    std::vector<Bucket> buckets(const Tier& tier, const std::string& id = "cpu") {
        auto key = db_->prepare("SELECT key FROM sensors WHERE id = ?1");
        key.bind(1, id);
        key.step();
        TierStore store(*db_, tier);
        std::vector<Bucket> rows;
        for (const auto& point :
             store.read(key.integer(0), 0, std::numeric_limits<std::int64_t>::max()))
            rows.push_back({point.time - kNow, point.min / kValueScale, point.max / kValueScale,
                            point.mean / kValueScale, point.count});
        return rows;
    }

    std::int64_t raw_rows() { return stored_readings(*db_, settings_.raw); }

    TempDirectory directory_;
    HistorySettings settings_;
    std::vector<model::SensorInfo> sensors_{sensor("cpu", SensorType::temperature, "CPU Package")};
    std::unique_ptr<Database> db_;
    std::unique_ptr<HistoryWriter> writer_;
};

// One second at 95 °C in an hour at 40 °C stays the maximum of its minute and its hour.
TEST_F(HistoryWriterTest, SpikeSurvivesAsMaximumOfItsMinuteAndHour) {
    write_each_second("cpu", kNow, kNow + 30 * kMinute + 10'000, 40.0);
    writer_->write({reading("cpu", 95.0, kNow + 30 * kMinute + 10'000)});
    write_each_second("cpu", kNow + 30 * kMinute + 11'000, kNow + kHour + kMinute, 40.0);

    const auto minutes = buckets(settings_.minute);
    ASSERT_EQ(minutes.size(), 60u);  // The open minute after the hour is not rolled yet.
    EXPECT_EQ(minutes[30], (Bucket{30 * kMinute, 40.0, 95.0, 40.917, 60}));
    EXPECT_EQ(minutes[29], (Bucket{29 * kMinute, 40.0, 40.0, 40.0, 60}));
    const auto hours = buckets(settings_.hour);
    ASSERT_EQ(hours.size(), 1u);
    EXPECT_EQ(hours[0].max, 95.0);
    EXPECT_EQ(hours[0].count, 3600);
    EXPECT_NEAR(hours[0].mean, 40.0 + 55.0 / 3600, 0.001);
}

// Readings land in the bucket their time starts in; minutes without readings get no row;
// readings that are no number are not stored.
TEST_F(HistoryWriterTest, BucketEdgesAndGaps) {
    writer_->write({reading("cpu", 50.0, kNow + kMinute - 1)});
    writer_->write({reading("cpu", 60.0, kNow + kMinute)});
    writer_->write({reading("cpu", std::nan(""), kNow + kMinute + 1000)});
    writer_->write({reading("cpu", 70.0, kNow + 10 * kMinute)});
    writer_->write({reading("cpu", 80.0, kNow + 11 * kMinute)});
    EXPECT_EQ(buckets(settings_.minute),
              (std::vector<Bucket>{{0, 50.0, 50.0, 50.0, 1},
                                   {kMinute, 60.0, 60.0, 60.0, 1},
                                   {10 * kMinute, 70.0, 70.0, 70.0, 1}}));
    EXPECT_EQ(raw_rows(), 4);
}

// Old rows (of a sensor's minute of readings, in the raw tier) go in steps of at most
// `prune_step_rows` per roll-up, and only those older than their tier's retention.
TEST_F(HistoryWriterTest, PrunesOldRowsInSmallSteps) {
    settings_.raw.retention = std::chrono::minutes(10);
    settings_.prune_step_rows = 100;
    write_each_second("cpu", kNow, kNow + 20 * kMinute, 40.0);
    // Pruning runs as each minute closes, so the raw tier holds its retention plus at most
    // the minute since.
    EXPECT_LE(raw_rows(), 11 * 60);
    EXPECT_GE(raw_rows(), 10 * 60);

    // After a pause longer than the retention, the backlog goes a step at a time, and the
    // minute open when the pause began is still rolled up from its readings.
    settings_.prune_step_rows = 5;
    const auto before = raw_rows();
    writer_->write({reading("cpu", 40.0, kNow + 40 * kMinute)});
    EXPECT_EQ(raw_rows(), before + 1 - 5 * 60);
    const auto minutes = buckets(settings_.minute);
    ASSERT_EQ(minutes.size(), 20u);
    EXPECT_EQ(minutes.back(), (Bucket{19 * kMinute, 40.0, 40.0, 40.0, 60}));
}

// A clock set back further than the raw readings reach leaves the buckets built from
// readings that are gone as they are.
TEST_F(HistoryWriterTest, ClockJumpingBackBeyondTheRawReadingsKeepsOldBuckets) {
    settings_.raw.retention = std::chrono::minutes(5);
    write_each_second("cpu", kNow, kNow + 20 * kMinute, 40.0);
    write_each_second("cpu", kNow + 2 * kMinute, kNow + 4 * kMinute, 90.0);
    const auto minutes = buckets(settings_.minute);
    ASSERT_EQ(minutes.size(), 19u);
    EXPECT_EQ(minutes[2], (Bucket{2 * kMinute, 40.0, 40.0, 40.0, 60}));
}

// A clock set back replaces nothing with nonsense: the minutes it covers again are rebuilt
// from all their readings, old and new, and later minutes roll up as before.
TEST_F(HistoryWriterTest, ClockJumpingBackwardsKeepsBucketsWhole) {
    write_each_second("cpu", kNow, kNow + 10 * kMinute, 40.0);
    write_each_second("cpu", kNow + 5 * kMinute + 500, kNow + 6 * kMinute + 500, 100.0);
    write_each_second("cpu", kNow + 6 * kMinute + 500, kNow + 12 * kMinute, 40.0);

    const auto minutes = buckets(settings_.minute);
    ASSERT_EQ(minutes.size(), 11u);
    EXPECT_EQ(minutes[5], (Bucket{5 * kMinute, 40.0, 100.0, 70.0, 120}));
    EXPECT_EQ(minutes[6].count, 120);
    EXPECT_EQ(minutes[10], (Bucket{10 * kMinute, 40.0, 40.0, 40.0, 60}));
}

// The sensors' descriptions are stored beside their readings; a reading of a sensor the
// list does not know is kept under its id.
TEST_F(HistoryWriterTest, StoresSensorDescriptions) {
    sensors_.push_back(sensor("fan1", SensorType::fan, "Fan #1"));
    writer_->write({reading("cpu", 40.0, kNow), reading("ghost", 1.0, kNow)});
    auto query = db_->prepare("SELECT id, name, sensor_type, hardware FROM sensors ORDER BY id");
    std::vector<std::string> rows;
    while (query.step())
        rows.push_back(query.text(0) + "|" + query.text(1) + "|" + query.text(2) + "|" +
                       query.text(3));
    EXPECT_EQ(rows, (std::vector<std::string>{"cpu|CPU Package|temperature|Test CPU",
                                              "fan1|Fan #1|fan|Test CPU", "ghost|ghost||"}));
}

}  // namespace
}  // namespace calidra::history
