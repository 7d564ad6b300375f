#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "history/history_reader.hpp"
#include "history/history_settings.hpp"
#include "history/history_writer.hpp"
#include "history/session_stats.hpp"
#include "model/readings_recorder.hpp"

namespace calidra::history {

// The history cannot be read now; the text says why, for the page.
class HistoryUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The readings of every published batch, kept on disk across runs, and the session's
// figures per sensor. Batches reach a writer thread of its own through a bounded queue,
// so a slow disk never holds up the publishing thread; a full queue drops the batch and
// counts it. While no batch waits, the writer packs the rows of a file written before
// points were packed, a step at a time. A file that is no database is moved aside and a
// new one started; a disk that refuses writes, or another program holding the file, stops
// the recording until a retry succeeds. Live data is never affected.
class HistoryStore final : public model::ReadingsRecorder {
  public:
    HistoryStore(HistorySettings settings, HistoryWriter::SensorList sensor_list);
    ~HistoryStore() override;
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    void record(const std::vector<model::SensorReading>& readings) noexcept override;

    // Returns once every batch queued before the call is written or given up; for tests
    // and benchmarks.
    void flush();
    // Returns once, besides, the file's background work is done (or it cannot be written);
    // for tests and benchmarks.
    void settle();

    std::uint64_t dropped_batches() const;
    // Why nothing is recorded now; empty while recording.
    std::string stopped_reason() const;

    // Both throw HistoryUnavailable.
    std::vector<SensorSeries> history(const std::vector<std::string>& sensor_ids, std::int64_t from,
                                      std::int64_t to, std::int64_t max_points);
    std::vector<StoredSensor> sensors(const std::vector<std::string>& sensor_ids);

    SessionStats& session_stats() { return stats_; }
    const HistorySettings& settings() const { return settings_; }

  private:
    using SteadyClock = std::chrono::steady_clock;

    void run_writer();
    void open_database();
    void write(const std::vector<model::SensorReading>& batch);
    void background_step();
    void update_background_work();
    void handle_failure(const std::exception& error, bool corrupt, bool busy);
    void close_database();
    bool move_aside();
    void stop_recording(std::string reason, const std::string& log_text);

    const HistorySettings settings_;
    const HistoryWriter::SensorList sensor_list_;
    SessionStats stats_;

    mutable std::mutex queue_mutex_;
    std::condition_variable queue_changed_;
    std::deque<std::vector<model::SensorReading>> queue_;
    bool writing_ = false;
    bool background_work_ = false;
    bool stopping_ = false;
    std::uint64_t dropped_ = 0;

    // Guards the connection, which the writer and the queries share: the file is held
    // exclusively, so it has only one.
    mutable std::mutex db_mutex_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<HistoryWriter> writer_;
    std::string stopped_reason_ = "it is still being opened";

    // The writer thread's own.
    SteadyClock::time_point next_attempt_{};
    bool told_busy_ = false;
    bool told_stopped_ = false;

    std::thread thread_;
};

}  // namespace calidra::history
