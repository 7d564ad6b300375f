#include <benchmark/benchmark.h>

#include <filesystem>

#include "history/history_reader.hpp"
#include "history/history_schema.hpp"
#include "history/history_store.hpp"
#include "history/history_writer.hpp"
#include "history/tests/history_test_support.hpp"

namespace calidra::history {
namespace {

using namespace testing;

std::vector<model::SensorInfo> sensor_list(int count) {
    std::vector<model::SensorInfo> sensors;
    for (int i = 0; i < count; ++i)
        sensors.push_back(
            sensor("/hwmon/chip" + std::to_string(i / 10) + "/temp" + std::to_string(i % 10),
                   model::SensorType::temperature, "Sensor " + std::to_string(i)));
    return sensors;
}

std::vector<model::SensorReading> batch(const std::vector<model::SensorInfo>& sensors,
                                        std::int64_t time) {
    std::vector<model::SensorReading> readings;
    for (std::size_t i = 0; i < sensors.size(); ++i)
        readings.push_back(reading(
            sensors[i].id, 40.0 + static_cast<double>((time / kSecond + i) % 37) * 0.25, time));
    return readings;
}

// The publishing thread's share of recording a batch of 300 readings: the copy into the
// queue. The queue is emptied outside the measurement so that no batch is dropped.
void BM_RecordOnPublishingThread(benchmark::State& state) {
    TempDirectory directory;
    HistorySettings settings;
    settings.file = directory.path() / "history.sqlite3";
    const auto sensors = sensor_list(300);
    HistoryStore store(settings, [&] { return sensors; });
    std::int64_t time = kNow;
    const auto readings = batch(sensors, time);
    int queued = 0;
    for (auto _ : state) {
        store.record(readings);
        if (++queued == 32) {
            state.PauseTiming();
            store.flush();
            queued = 0;
            state.ResumeTiming();
        }
    }
    state.counters["dropped"] = static_cast<double>(store.dropped_batches());
}
BENCHMARK(BM_RecordOnPublishingThread)->Unit(benchmark::kMicrosecond);

// The writer thread's work for one batch of 300 readings a second, roll-ups and pruning
// included (they run once a minute of readings).
void BM_WriteBatchOf300(benchmark::State& state) {
    TempDirectory directory;
    HistorySettings settings;
    settings.file = directory.path() / "history.sqlite3";
    const auto sensors = sensor_list(300);
    auto db = open_history_database(settings.file);
    HistoryWriter writer(*db, settings, [&] { return sensors; });
    std::int64_t time = kNow;
    for (auto _ : state) {
        writer.write(batch(sensors, time));
        time += kSecond;
    }
}
BENCHMARK(BM_WriteBatchOf300)->Unit(benchmark::kMillisecond)->Iterations(3 * 600);

// A database as 100 sensors at one reading a second leave it once every tier is full:
// two years of hours, thirty days of minutes, two hours of readings, written in the order
// the writer writes them. Built once, with synthetic time.
class FullDatabase {
  public:
    FullDatabase() {
        settings_.file = directory_.path() / "history.sqlite3";
        const auto sensors = sensor_list(100);
        db_ = open_history_database(settings_.file);
        HistoryWriter writer(*db_, settings_, [&] { return sensors; });
        writer.write(batch(sensors, kNow - 3 * kHour));
        auto bucket = [&](const char* table, std::int64_t from, std::int64_t step,
                          std::int64_t count) {
            Transaction transaction(*db_);
            auto insert = db_->prepare(
                std::string("INSERT INTO ") + table +
                " VALUES((SELECT key FROM sensors WHERE id = ?1), ?2, ?3, ?4, ?5, ?6)");
            for (std::int64_t t = from; t < kNow; t += step) {
                for (std::size_t i = 0; i < sensors.size(); ++i) {
                    const std::int64_t base =
                        40000 + static_cast<std::int64_t>((t / step + i) % 37) * 250;
                    insert.bind(1, sensors[i].id)
                        .bind(2, t)
                        .bind(3, base - 1500)
                        .bind(4, base + 2750)
                        .bind(5, base + 125)
                        .bind(6, count);
                    insert.run();
                }
            }
            transaction.commit();
        };
        bucket("hour", kNow - 730 * kDay, kHour, 3600);
        bucket("minute", kNow - 30 * kDay, kMinute, 60);
        for (std::int64_t t = kNow - 2 * kHour; t < kNow; t += kSecond)
            writer.write(batch(sensors, t));
        db_->execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    std::uintmax_t bytes() const {
        std::uintmax_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(directory_.path()))
            total += entry.file_size();
        return total;
    }
    Database& db() { return *db_; }
    const HistorySettings& settings() const { return settings_; }

  private:
    TempDirectory directory_;
    HistorySettings settings_;
    std::unique_ptr<Database> db_;
};

FullDatabase& full_database() {
    static FullDatabase database;
    return database;
}

void BM_FullDatabaseSize(benchmark::State& state) {
    auto& database = full_database();
    for (auto _ : state)
        benchmark::DoNotOptimize(database.bytes());
    state.counters["MB"] = static_cast<double>(database.bytes()) / 1e6;
}
BENCHMARK(BM_FullDatabaseSize)->Iterations(1);

void read_four(benchmark::State& state, std::int64_t span, std::int64_t max_points) {
    auto& database = full_database();
    const std::vector<std::string> ids{"/hwmon/chip0/temp0", "/hwmon/chip3/temp4",
                                       "/hwmon/chip6/temp1", "/hwmon/chip9/temp9"};
    std::size_t points = 0;
    for (auto _ : state) {
        const auto plan = plan_read(database.settings(), kNow - span, kNow, kNow, max_points);
        const auto series = read_history(database.db(), plan, ids, kNow - span, kNow);
        points = series[0].points.size();
        benchmark::DoNotOptimize(series);
    }
    state.counters["points"] = static_cast<double>(points);
}

void BM_GetHistory4Sensors24h(benchmark::State& state) {
    read_four(state, kDay, 1500);
}
BENCHMARK(BM_GetHistory4Sensors24h)->Unit(benchmark::kMillisecond);

void BM_GetHistory4Sensors1y(benchmark::State& state) {
    read_four(state, 365 * kDay, 2000);
}
BENCHMARK(BM_GetHistory4Sensors1y)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace calidra::history

BENCHMARK_MAIN();
