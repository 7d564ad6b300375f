/*
 * Tests `HistoryStore` end to end on a file in a temporary directory: recording across restarts, a
 * corrupt file, an unwritable location, a second store on the same file, queue overflow, and the
 * history commands (refusal of bad arguments, history JSON, session figures and CSV export). The
 * fixture's settings read the clock from the atomic `now_`. `record_seconds` moves that clock
 * along with each reading's time and flushes after every batch, so each test sees its batches
 * stored before it asserts anything.
 */
#include "history/history_store.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "base/log.hpp"
#include "common/json_text.hpp"
#include "history/history_commands.hpp"
#include "history/history_schema.hpp"
#include "history/tests/history_test_support.hpp"
#include "platform/paths.hpp"

namespace calidra::history {
namespace {

using namespace testing;

// A fixed start time in milliseconds; the CSV tests expect its ISO text in their rows.
constexpr std::int64_t kStart = 1'780'000'000'000;

class HistoryStoreTest : public ::testing::Test {
  protected:
    HistorySettings settings(const std::filesystem::path& file) {
        HistorySettings result;
        result.file = file;
        // A retry interval of zero lets a stopped store try again on the very next batch, which
        // the resume test relies on.
        result.retry_interval = 0ms;
        // The clock reads an atomic because it may be called from the store's writer thread while
        // the test thread moves it.
        result.clock = [this] { return now_.load(); };
        return result;
    }

    std::unique_ptr<HistoryStore> make_store(const std::filesystem::path& file) {
        return std::make_unique<HistoryStore>(settings(file), [] {
            return std::vector{sensor("cpu", model::SensorType::temperature, "CPU Package")};
        });
    }

    // Records one batch a second from `from` on, `count` of them.
    void record_seconds(HistoryStore& store, std::int64_t from, int count, double value = 40.0) {
        for (int i = 0; i < count; ++i) {
            // The clock is set before the reading is recorded, so the store's notion of "now"
            // matches the time of the batch it receives.
            now_ = static_cast<std::uint64_t>(from + i * 1000);
            store.record({reading("cpu", value, from + i * 1000)});
            store.flush();
        }
    }

    std::size_t points(HistoryStore& store) {
        // A ten-minute window at 2000 points stays on the raw tier at one-second width, so each
        // recorded second counts as one point.
        return store.history({"cpu"}, kStart, kStart + 600'000, 2000)[0].points.size();
    }

    TempDirectory directory_;
    // The "data" directory does not exist at first, so the store has to create it; the unwritable
    // test puts a plain file in its place.
    std::filesystem::path file_ = directory_.path() / "data" / "history.sqlite3";
    std::atomic<std::uint64_t> now_{static_cast<std::uint64_t>(kStart)};
};

// Session figures cover four readings: 40, 40, 40 and 50, giving a mean of 170 / 4 = 42.5 and a
// `since` equal to the first reading's time. After a restart the figures start empty, while the
// stored points carry over: 4 + 1 = 5.
TEST_F(HistoryStoreTest, RecordsAcrossRestartsAndKeepsSessionFigures) {
    {
        auto store = make_store(file_);
        record_seconds(*store, kStart, 3, 40.0);
        store->record({reading("cpu", 50.0, kStart + 3000)});
        store->flush();
        const auto stats = store->session_stats().snapshot().at("cpu");
        EXPECT_EQ(stats.current, 50.0);
        EXPECT_EQ(stats.min, 40.0);
        EXPECT_EQ(stats.max, 50.0);
        EXPECT_EQ(stats.mean, 42.5);
        EXPECT_EQ(stats.since, static_cast<std::uint64_t>(kStart));
    }
    auto store = make_store(file_);
    EXPECT_TRUE(store->session_stats().snapshot().empty());
    record_seconds(*store, kStart + 4000, 1);
    EXPECT_EQ(points(*store), 5u);
    EXPECT_EQ(store->dropped_batches(), 0u);
}

// A file that is no database is moved aside, once, with one line in the log, and a new
// one takes its place.
TEST_F(HistoryStoreTest, MovesACorruptFileAsideAndStartsANewOne) {
    std::filesystem::create_directories(file_.parent_path());
    // 8192 bytes of 'x' cannot be read as an SQLite database.
    std::ofstream(file_) << std::string(8192, 'x');
    base::ScopedLogCapture log;
    auto store = make_store(file_);
    record_seconds(*store, kStart, 2);
    EXPECT_EQ(points(*store), 2u);

    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path()))
        if (entry.path().filename().string().starts_with("history.sqlite3.corrupt-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    // The set-aside file keeps its full size, which shows it was moved unchanged.
    EXPECT_EQ(std::filesystem::file_size(aside[0]), 8192u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("could not be read; it was moved to"), std::string::npos);
}

// A place the file cannot be written stops the recording with one line in the log and
// a reason for the page; once it can be written, recording resumes by itself.
TEST_F(HistoryStoreTest, StopsWhileTheFileCannotBeWrittenAndResumes) {
    // A plain file where the directory should be: no privilege makes that writable.
    std::ofstream(file_.parent_path()) << "not a directory";
    base::ScopedLogCapture log;
    auto store = make_store(file_);
    // All three batches fail, yet the log gets one line only, not one per batch.
    record_seconds(*store, kStart, 3);
    EXPECT_NE(store->stopped_reason(), "");
    EXPECT_THROW(points(*store), HistoryUnavailable);
    EXPECT_NE(dispatch_history_command("get_history_status", "{}", *store)
                  ->text.find(R"("recording":false)"),
              std::string::npos);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("stopped"), std::string::npos);

    // With the plain file removed, the next batch retries at once and recording resumes; only the
    // two later batches are stored, since the first three were lost.
    std::filesystem::remove(file_.parent_path());
    record_seconds(*store, kStart + 3000, 2);
    EXPECT_EQ(store->stopped_reason(), "");
    EXPECT_EQ(points(*store), 2u);
    EXPECT_NE(log.lines().back().find("again"), std::string::npos);
}

// A second program on the same file records nothing and says so once; the first goes on.
TEST_F(HistoryStoreTest, SecondProgramOnTheSameFileRecordsNothing) {
    // Both stores are in this process, but they open the same file, so the second is turned away
    // just as another program would be.
    auto first = make_store(file_);
    record_seconds(*first, kStart, 1);
    base::ScopedLogCapture log;
    {
        auto second = make_store(file_);
        record_seconds(*second, kStart + 1000, 3);
        EXPECT_NE(second->stopped_reason().find("Another program"), std::string::npos);
    }
    EXPECT_EQ(log.lines().size(), 1u);
    record_seconds(*first, kStart + 5000, 1);
    // The first store's two batches, from before and after the second store existed, are both
    // stored.
    EXPECT_EQ(points(*first), 2u);
}

TEST_F(HistoryStoreTest, FullQueueDropsAndCountsBatches) {
    auto tiny = settings(file_);
    // With a capacity of 0, every batch is dropped and counted, even though the store has no
    // sensors.
    tiny.queue_capacity = 0;
    HistoryStore store(tiny, [] { return std::vector<model::SensorInfo>(); });
    store.record({reading("cpu", 1.0, kStart)});
    store.record({reading("cpu", 1.0, kStart + 1000)});
    EXPECT_EQ(store.dropped_batches(), 2u);
}

TEST_F(HistoryStoreTest, CommandsRefuseEveryMalformedArgument) {
    auto store = make_store(file_);
    // Each entry breaks exactly one rule: the arguments are not an object, `maxPoints` is missing
    // or is 0 or 2001, the id list is empty, has nine ids, repeats an id, holds an empty id or a
    // non-string, `from` is equal to `to`, negative or fractional, there is an unknown key, export
    // is given `maxPoints` or a non-array id list, or a command that takes no arguments is given
    // some.
    const char* refused[][2] = {
        {"get_history", "[]"},
        {"get_history", R"({"sensorIds":["cpu"],"from":0,"to":1})"},
        {"get_history", R"({"sensorIds":[],"from":0,"to":1,"maxPoints":10})"},
        {"get_history",
         R"({"sensorIds":["a","b","c","d","e","f","g","h","i"],"from":0,"to":1,"maxPoints":10})"},
        {"get_history", R"({"sensorIds":["cpu","cpu"],"from":0,"to":1,"maxPoints":10})"},
        {"get_history", R"({"sensorIds":[""],"from":0,"to":1,"maxPoints":10})"},
        {"get_history", R"({"sensorIds":[1],"from":0,"to":1,"maxPoints":10})"},
        {"get_history", R"({"sensorIds":["cpu"],"from":5,"to":5,"maxPoints":10})"},
        {"get_history", R"({"sensorIds":["cpu"],"from":-1,"to":5,"maxPoints":10})"},
        {"get_history", R"({"sensorIds":["cpu"],"from":0.5,"to":5,"maxPoints":10})"},
        {"get_history", R"({"sensorIds":["cpu"],"from":0,"to":5,"maxPoints":2001})"},
        {"get_history", R"({"sensorIds":["cpu"],"from":0,"to":5,"maxPoints":0})"},
        {"get_history", R"({"sensorIds":["cpu"],"from":0,"to":5,"maxPoints":10,"x":1})"},
        {"export_history_csv", R"({"sensorIds":["cpu"],"from":0,"to":5,"maxPoints":10})"},
        {"export_history_csv", R"({"sensorIds":"cpu","from":0,"to":5})"},
        {"get_sensor_stats", R"({"all":true})"},
        {"reset_sensor_stats", "[]"},
        {"get_history_status", R"({"verbose":true})"},
    };
    for (const auto& [command, args] : refused) {
        const auto reply = dispatch_history_command(command, args, *store);
        ASSERT_TRUE(reply.has_value()) << command;
        EXPECT_EQ(reply->kind, platform::CommandReply::Kind::refusal) << command << " " << args;
    }
    // An unknown command name gives no reply at all, rather than a refusal, so that other handlers
    // can take it.
    EXPECT_FALSE(dispatch_history_command("get_histories", "{}", *store).has_value());
}

TEST_F(HistoryStoreTest, CommandsAnswerFromTheStore) {
    auto store = make_store(file_);
    record_seconds(*store, kStart, 2, 40.0);
    record_seconds(*store, kStart + 2000, 1, 41.5);
    const auto history = dispatch_history_command(
        "get_history",
        R"({"sensorIds":["cpu","gone"],"from":1780000000000,"to":1780000003000,"maxPoints":10})",
        *store);
    // Each point is an array of the time followed by three values; the unknown sensor maps to an
    // empty array.
    EXPECT_EQ(history->text,
              R"({"cpu":[[1780000000000,40.0,40.0,40.0],[1780000001000,40.0,40.0,40.0],)"
              R"([1780000002000,41.5,41.5,41.5]],"gone":[]})");

    // The session mean is (40 + 40 + 41.5) / 3 = 40.5.
    EXPECT_EQ(
        dispatch_history_command("get_sensor_stats", "{}", *store)->text,
        R"({"cpu":{"current":41.5,"min":40.0,"max":41.5,"mean":40.5,"since":1780000000000}})");
    // The clock is moved before the reset, so that any figures gathered afterwards start from a
    // later time.
    now_ = kStart + 10'000;
    EXPECT_EQ(dispatch_history_command("reset_sensor_stats", "{}", *store)->text, "null");
    EXPECT_EQ(dispatch_history_command("get_sensor_stats", "{}", *store)->text, "{}");

    // The range ends at kStart + 2000, and the 41.5 reading stamped exactly then is left out, so
    // the CSV holds only two 40.0 rows: `to` is exclusive. Rows end with CRLF.
    const auto csv = dispatch_history_command(
        "export_history_csv", R"({"sensorIds":["cpu"],"from":1780000000000,"to":1780000002000})",
        *store);
    EXPECT_EQ(csv->text, R"({"fileName":"calidra-history.csv","csv":"time,CPU Package (°C)\r\n)"
                         R"(2026-05-28T20:26:40.000Z,40.0\r\n2026-05-28T20:26:41.000Z,40.0\r\n"})");
}

// The raw export groups readings by the second; a sensor read more often than that keeps
// the extremes of each second in min, mean and max columns, as the bucket tiers do, so a
// spike does not vanish into a mean. One read once a second keeps its single column.
TEST_F(HistoryStoreTest, RawExportKeepsTheExtremesOfSeveralReadingsInASecond) {
    // The cpu sensor has three readings in the first second: 38, 99 and 37.6. They give a min of
    // 37.6, a max of 99 and a mean of 174.6 / 3 = 58.2. The fan has no sensor entry, so its column
    // is headed by its bare id.
    auto store = make_store(file_);
    store->record({reading("cpu", 38.0, kStart), reading("fan", 1200.0, kStart)});
    store->record({reading("cpu", 99.0, kStart + 250)});
    store->record({reading("cpu", 37.6, kStart + 500)});
    store->record({reading("cpu", 40.0, kStart + 1000), reading("fan", 1210.0, kStart + 1000)});
    store->flush();
    const auto csv = dispatch_history_command(
        "export_history_csv",
        R"({"sensorIds":["cpu","fan"],"from":1780000000000,"to":1780000002000})", *store);
    EXPECT_EQ(csv->text, R"({"fileName":"calidra-history.csv","csv":"time,CPU Package min (°C),)"
                         R"(CPU Package mean (°C),CPU Package max (°C),fan\r\n)"
                         R"(2026-05-28T20:26:40.000Z,37.6,58.2,99.0,1200.0\r\n)"
                         R"(2026-05-28T20:26:41.000Z,40.0,40.0,40.0,1210.0\r\n"})");
}

// Where the shell has a save dialog, the file is written where the user chose, and a
// cancelled dialog writes nothing.
TEST_F(HistoryStoreTest, ExportWritesWhereTheUserChose) {
    auto store = make_store(file_);
    record_seconds(*store, kStart, 2, 40.0);
    const char* args = R"({"sensorIds":["cpu"],"from":1780000000000,"to":1780000002000})";
    const auto target = directory_.path() / "chosen.csv";
    // The save callback receives the suggested file name and returns where the file should go; the
    // reply names that path as a JSON string.
    const auto saved = dispatch_history_command("export_history_csv", args, *store, [&](auto name) {
        EXPECT_EQ(name, "calidra-history.csv");
        return platform::SaveChoice{platform::SaveChoice::Kind::chosen, target};
    });
    std::string expected = R"({"savedTo":)";
    common::append_json_string(expected, platform::path_text(target));
    EXPECT_EQ(saved->text, expected + "}");
    std::ifstream written(target, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(content,
              "time,CPU Package (°C)\r\n2026-05-28T20:26:40.000Z,40.0\r\n"
              "2026-05-28T20:26:41.000Z,40.0\r\n");

    // A cancelled choice is answered with `cancelled`.
    const auto cancelled = dispatch_history_command("export_history_csv", args, *store, [](auto) {
        return platform::SaveChoice{platform::SaveChoice::Kind::cancelled, {}};
    });
    EXPECT_EQ(cancelled->text, R"({"cancelled":true})");
}

}  // namespace
}  // namespace calidra::history
