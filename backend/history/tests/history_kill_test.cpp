#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "history/history_schema.hpp"
#include "history/history_store.hpp"
#include "history/tests/history_test_support.hpp"

namespace calidra::history {
namespace {

using namespace testing;

constexpr int kBatchSize = 50;

[[noreturn]] void record_until_killed(const std::filesystem::path& file) {
    HistorySettings settings;
    settings.file = file;
    std::vector<model::SensorInfo> sensors;
    for (int i = 0; i < kBatchSize; ++i)
        sensors.push_back(sensor("s" + std::to_string(i), model::SensorType::temperature, "S"));
    HistoryStore store(settings, [&] { return sensors; });
    for (std::int64_t t = 1'780'000'000'000;; t += 1000) {
        std::vector<model::SensorReading> batch;
        for (const auto& one : sensors)
            batch.push_back(reading(one.id, 40.0, t));
        store.record(batch);
        store.flush();
    }
}

// A program killed in the middle of writing leaves a database that opens cleanly and holds
// whole batches only: each batch is one transaction.
TEST(HistoryKill, SigkillMidWriteLosesAtMostTheBatchInProgress) {
    TempDirectory directory;
    const auto file = directory.path() / "history.sqlite3";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) record_until_killed(file);
    // Until some batches are written, so the kill lands amid the writing.
    for (int i = 0; i < 200 && !std::filesystem::exists(file.string() + "-wal"); ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto db = open_history_database(file);
    const auto rows = stored_readings(*db, HistorySettings().raw);
    EXPECT_GT(rows, 0);
    EXPECT_EQ(rows % kBatchSize, 0);
}

}  // namespace
}  // namespace calidra::history
