/*
 * Benchmarks the history code with Google Benchmark: what recording a batch costs the publishing
 * thread and the writer thread, how large a database with every tier full grows, how long
 * four-sensor reads from it take, and how long packing a file of the older one-row-per-point
 * layout takes. `sensor_list`, `batch` and `synthetic_bucket` make deterministic sensors, readings
 * and buckets from synthetic time around `kNow`, so every run stores the same values. The full
 * database is built once, on the first call to `full_database()`, and the size and read benchmarks
 * share it.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "history/history_reader.hpp"
#include "history/history_schema.hpp"
#include "history/history_store.hpp"
#include "history/history_writer.hpp"
#include "history/tests/history_test_support.hpp"
#include "history/tier_store.hpp"

namespace calidra::history {
namespace {

using namespace testing;

// Sensor `i` gets the id chip `i / 10`, temp `i % 10`, so ids stay distinct for any count; for
// example, `i` = 34 gives "/hwmon/chip3/temp4". With 100 sensors the chips run 0 to 9, which
// covers the four ids that `read_four` asks for.
std::vector<model::SensorInfo> sensor_list(int count) {
    std::vector<model::SensorInfo> sensors;
    for (int i = 0; i < count; ++i)
        sensors.push_back(
            sensor("/hwmon/chip" + std::to_string(i / 10) + "/temp" + std::to_string(i % 10),
                   model::SensorType::temperature, "Sensor " + std::to_string(i)));
    return sensors;
}

// Builds one reading per sensor, all stamped `time`, with a value that changes both by second and
// by sensor.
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
    // The same readings are recorded on every iteration, so only the cost of the copy is timed,
    // not the cost of building a batch.
    const auto readings = batch(sensors, time);
    int queued = 0;
    for (auto _ : state) {
        store.record(readings);
        // Flushing after every 32 recorded batches, with the timer paused, keeps the queue from
        // filling up while the cost of the flush stays out of the measurement.
        if (++queued == 32) {
            state.PauseTiming();
            store.flush();
            queued = 0;
            state.ResumeTiming();
        }
    }
    // A nonzero count here shows that the queue overflowed within 32 batches, which would make the
    // timing describe drops rather than copies.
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
    // Each iteration writes a fresh batch one second later, so the writer sees time pass as it
    // would live and closes a minute every 60 iterations.
    for (auto _ : state) {
        writer.write(batch(sensors, time));
        time += kSecond;
    }
}
// 3 × 600 iterations give 1800 seconds of readings, which is 30 closed minutes, so the per-minute
// roll-up and pruning cost is averaged over many batches.
BENCHMARK(BM_WriteBatchOf300)->Unit(benchmark::kMillisecond)->Iterations(3 * 600);

// The synthetic bucket of sensor `i` at `t`, a tier's step apart from the last, in
// thousandths.
StoredPoint synthetic_bucket(std::int64_t t, std::int64_t step, std::size_t i, std::int64_t count) {
    // `base` is in thousandths and follows the same pattern as `batch`: 40000 + k × 250 for k in 0
    // to 36. The point holds time, count, min, mean and max; for example, k = 5 gives base 41250,
    // so min is 39750, mean 41375 and max 44000.
    const std::int64_t base = 40000 + static_cast<std::int64_t>((t / step + i) % 37) * 250;
    return {t, count, base - 1500, base + 125, base + 2750};
}

// Looks up the integer key of each sensor id, in the order given, so `keys[i]` matches
// `sensors[i]`; the sensors must already be registered, which is why callers write one batch
// first.
std::vector<std::int64_t> sensor_keys(Database& db, const std::vector<model::SensorInfo>& sensors) {
    auto find = db.prepare("SELECT key FROM sensors WHERE id = ?1");
    std::vector<std::int64_t> keys;
    for (const auto& sensor : sensors) {
        find.bind(1, sensor.id);
        // The result of the step is not checked, so a missing id yields whatever `integer(0)`
        // returns.
        find.step();
        keys.push_back(find.integer(0));
        // Resetting the statement lets the same prepared statement be bound and stepped again for
        // the next id.
        find.reset();
    }
    return keys;
}

// Adds up the sizes of the directory's top-level entries, which takes in SQLite's -wal and -shm
// files beside the database as well as the database itself.
std::uintmax_t directory_bytes(const std::filesystem::path& directory) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        total += entry.file_size();
    return total;
}

// A database as 100 sensors at one reading a second leave it once every tier is full:
// two years of hours, thirty days of minutes, two hours of readings, each stored as the
// writer stores them (a minute's buckets as each minute closes, an hour's as it closes).
// Built once, with synthetic time.
class FullDatabase {
  public:
    // The first write registers the 100 sensors, so that `sensor_keys` can find them; it is
    // stamped three hours back, before the raw readings that follow.
    FullDatabase() {
        settings_.file = directory_.path() / "history.sqlite3";
        const auto sensors = sensor_list(100);
        db_ = open_history_database(settings_.file);
        HistoryWriter writer(*db_, settings_, [&] { return sensors; });
        writer.write(batch(sensors, kNow - 3 * kHour));
        const auto keys = sensor_keys(*db_, sensors);
        // Stores one bucket per sensor every `step` from `from` up to `kNow`, committing
        // `per_transaction` buckets per transaction; with 24 for hours and 60 for minutes, each
        // transaction covers a day or an hour.
        auto fill = [&](const Tier& tier, std::int64_t from, std::int64_t count,
                        std::int64_t per_transaction) {
            TierStore store(*db_, tier);
            const std::int64_t step = tier.width.count();
            for (std::int64_t t = from; t < kNow; t += step * per_transaction) {
                Transaction transaction(*db_);
                // The `min` clamps the last transaction so that no bucket reaches `kNow` when the
                // span is not a whole number of transactions.
                for (std::int64_t bucket = t; bucket < std::min(kNow, t + step * per_transaction);
                     bucket += step) {
                    for (std::size_t i = 0; i < sensors.size(); ++i) {
                        const StoredPoint point = synthetic_bucket(bucket, step, i, count);
                        store.store(keys[i], {&point, 1});
                    }
                }
                transaction.commit();
            }
        };
        // 730 days of hour buckets, each counting 3600 one-second readings, followed by 30 days of
        // minute buckets counting 60 each.
        fill(settings_.hour, kNow - 730 * kDay, 3600, 24);
        fill(settings_.minute, kNow - 30 * kDay, 60, 60);
        // The raw tier is filled through the writer itself, so its readings and any roll-ups they
        // trigger are stored the way live recording stores them.
        for (std::int64_t t = kNow - 2 * kHour; t < kNow; t += kSecond)
            writer.write(batch(sensors, t));
        // A TRUNCATE checkpoint copies the write-ahead log into the main file and empties the log,
        // so `bytes()` measures the settled database and not a log of recent writes.
        db_->execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    std::uintmax_t bytes() const { return directory_bytes(directory_.path()); }
    Database& db() { return *db_; }
    const HistorySettings& settings() const { return settings_; }

  private:
    TempDirectory directory_;
    HistorySettings settings_;
    std::unique_ptr<Database> db_;
};

// The function-local static is built on the first call only; because callers fetch it before their
// timed loop, the long build stays out of every measurement.
FullDatabase& full_database() {
    static FullDatabase database;
    return database;
}

void BM_FullDatabaseSize(benchmark::State& state) {
    auto& database = full_database();
    for (auto _ : state)
        benchmark::DoNotOptimize(database.bytes());
    // The size is reported in decimal megabytes (divided by 1e6) as a counter, since the timing of
    // this benchmark is of no interest.
    state.counters["MB"] = static_cast<double>(database.bytes()) / 1e6;
}
BENCHMARK(BM_FullDatabaseSize)->Iterations(1);

// Reads the same four sensors, spread over chips 0 to 9, across the `span` that ends at `kNow`.
// Planning happens inside the loop, so its cost is timed together with the read. The `points`
// counter reports how many points the first sensor's series returned.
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
    // Under the default settings, the planner's own test puts 24 hours in 1500 points on the
    // minute tier at one-minute width.
    read_four(state, kDay, 1500);
}
BENCHMARK(BM_GetHistory4Sensors24h)->Unit(benchmark::kMillisecond);

void BM_GetHistory4Sensors1y(benchmark::State& state) {
    // Under the default settings, a year in 2000 points reads the hour tier at five-hour width,
    // per the planner's test.
    read_four(state, 365 * kDay, 2000);
}
BENCHMARK(BM_GetHistory4Sensors1y)->Unit(benchmark::kMillisecond);

// Packing the file of the same 100 sensors with every tier full as the program wrote it
// before points were packed (a row per reading or bucket), a step at a time as the writer
// does while no batch waits; the compaction at the end is one step. Built once, with
// synthetic time.
void BM_PackFullUnpackedDatabase(benchmark::State& state) {
    // The setup below is untimed: it builds the old-layout file and records its size. The measured
    // loop then opens that file and runs the writer's background steps until none remain.
    TempDirectory directory;
    HistorySettings settings;
    settings.file = directory.path() / "history.sqlite3";
    const auto sensors = sensor_list(100);
    std::uintmax_t unpacked_bytes = 0;
    {
        auto db = open_history_database(settings.file);
        // One written batch registers the sensors and their keys before the old tables are filled.
        HistoryWriter(*db, settings, [&] {
            return sensors;
        }).write(batch(sensors, kNow - 3 * kHour));
        const auto keys = sensor_keys(*db, sensors);
        // The tables as that program made them.
        db->execute(R"sql(
CREATE TABLE raw(sensor INTEGER NOT NULL, t INTEGER NOT NULL, value INTEGER NOT NULL,
    PRIMARY KEY(sensor, t)) WITHOUT ROWID;
CREATE TABLE minute(sensor INTEGER NOT NULL, t INTEGER NOT NULL,
    min INTEGER NOT NULL, max INTEGER NOT NULL, mean INTEGER NOT NULL, count INTEGER NOT NULL,
    PRIMARY KEY(sensor, t)) WITHOUT ROWID;
CREATE TABLE hour(sensor INTEGER NOT NULL, t INTEGER NOT NULL,
    min INTEGER NOT NULL, max INTEGER NOT NULL, mean INTEGER NOT NULL, count INTEGER NOT NULL,
    PRIMARY KEY(sensor, t)) WITHOUT ROWID;
)sql");
        // Fills one old-layout table with a row per sensor per `step`, all in a single
        // transaction, using the same synthetic values as the full database.
        auto fill = [&](const char* table, std::int64_t from, std::int64_t step,
                        std::int64_t count) {
            Transaction transaction(*db);
            auto insert = db->prepare(std::string("INSERT INTO ") + table +
                                      "(sensor, t, min, max, mean, count) VALUES(?1, ?2, ?3, ?4, "
                                      "?5, ?6)");
            for (std::int64_t t = from; t < kNow; t += step) {
                for (std::size_t i = 0; i < sensors.size(); ++i) {
                    const auto point = synthetic_bucket(t, step, i, count);
                    insert.bind(1, keys[i])
                        .bind(2, t)
                        .bind(3, point.min)
                        .bind(4, point.max)
                        .bind(5, point.mean)
                        .bind(6, count);
                    insert.run();
                }
            }
            transaction.commit();
        };
        fill("hour", kNow - 730 * kDay, kHour, 3600);
        fill("minute", kNow - 30 * kDay, kMinute, 60);
        Transaction transaction(*db);
        auto insert = db->prepare("INSERT INTO raw(sensor, t, value) VALUES(?1, ?2, ?3)");
        // Two hours of raw rows, one per sensor per second, with each value scaled by
        // `kValueScale` and rounded to an integer, as the old `raw` table stored it.
        for (std::int64_t t = kNow - 2 * kHour; t < kNow; t += kSecond) {
            const auto readings = batch(sensors, t);
            for (std::size_t i = 0; i < readings.size(); ++i) {
                insert.bind(1, keys[i])
                    .bind(2, t)
                    .bind(3, static_cast<std::int64_t>(
                                 std::llround(readings[i].temperature * kValueScale)));
                insert.run();
            }
        }
        transaction.commit();
        // Checkpointing before the size is measured keeps the write-ahead log out of
        // `unpacked_bytes`.
        db->execute("PRAGMA wal_checkpoint(TRUNCATE)");
        unpacked_bytes = directory_bytes(directory.path());
    }
    double longest_step_ms = 0;
    double last_step_ms = 0;
    int steps = 0;
    for (auto _ : state) {
        auto db = open_history_database(settings.file);
        HistoryWriter writer(*db, settings, [&] { return sensors; });
        // Each background step is timed on its own, so the counters can show the longest pause a
        // step causes and not just the total.
        while (writer.has_background_work()) {
            const auto started = std::chrono::steady_clock::now();
            writer.background_step();
            last_step_ms = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - started)
                               .count();
            // Only steps that leave work behind count towards the longest step; the final step,
            // the compaction, is excluded and is reported separately through `last_step_ms`.
            if (writer.has_background_work())
                longest_step_ms = std::max(longest_step_ms, last_step_ms);
            ++steps;
        }
        // The checkpoint makes `packed_MB` measure the packed file itself, as `unpacked_MB` was
        // measured.
        db->execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    state.counters["unpacked_MB"] = static_cast<double>(unpacked_bytes) / 1e6;
    state.counters["packed_MB"] = static_cast<double>(directory_bytes(directory.path())) / 1e6;
    state.counters["steps"] = steps;
    state.counters["longest_step_ms"] = longest_step_ms;
    state.counters["compaction_ms"] = last_step_ms;
}
BENCHMARK(BM_PackFullUnpackedDatabase)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace calidra::history

BENCHMARK_MAIN();
