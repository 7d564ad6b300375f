/*
 * Records sensor batches into the history file on a thread of its own and answers reads from it.
 * record copies each batch onto a bounded queue. The writer thread takes batches one at a time,
 * adds them to the stats and hands them to the HistoryWriter under db_mutex_, and runs background
 * steps when the queue is empty. Any failure closes the file: a damaged one is moved aside and a
 * new one opened, while a busy file or any other error stops recording until a later batch finds
 * the retry interval passed.
 */
#include "history/history_store.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/log.hpp"
#include "history/history_schema.hpp"
#include "history/utc_time.hpp"
#include "platform/paths.hpp"

namespace calidra::history {
namespace {

// A file that exists but cannot be opened counts as unreadable, so open_database treats it as
// damaged; a missing file does not, as the database creates it.
bool unreadable(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return false;
    std::ifstream stream(file, std::ios::binary);
    return !stream.is_open();
}

}  // namespace

// The writer thread opens the database itself, so construction does not wait on the file.
HistoryStore::HistoryStore(HistorySettings settings, HistoryWriter::SensorList sensor_list)
    : settings_(std::move(settings)),
      sensor_list_(std::move(sensor_list)),
      stats_(settings_.clock()),
      thread_([this] { run_writer(); }) {}

HistoryStore::~HistoryStore() {
    {
        std::lock_guard lock(queue_mutex_);
        // Set under the lock so the writer's wait sees it; the writer still empties the queue
        // before it returns, so batches recorded before destruction are handed to write before the
        // join.
        stopping_ = true;
    }
    queue_changed_.notify_all();
    thread_.join();
}

void HistoryStore::record(const std::vector<model::SensorReading>& readings) noexcept {
    try {
        // Copied before locking, so the allocation does not hold up the writer; a full queue or a
        // failed allocation drops the batch and only counts it.
        std::vector<model::SensorReading> copy(readings);
        {
            std::lock_guard lock(queue_mutex_);
            if (queue_.size() >= settings_.queue_capacity) {
                ++dropped_;
                return;
            }
            queue_.push_back(std::move(copy));
        }
        queue_changed_.notify_all();
    } catch (const std::bad_alloc&) {
        std::lock_guard lock(queue_mutex_);
        ++dropped_;
    }
}

void HistoryStore::flush() {
    std::unique_lock lock(queue_mutex_);
    // Waits until the writer has finished the last batch it took, not just until the queue is
    // empty; writing_ covers that gap.
    queue_changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void HistoryStore::settle() {
    std::unique_lock lock(queue_mutex_);
    queue_changed_.wait(lock, [this] { return queue_.empty() && !writing_ && !background_work_; });
}

std::uint64_t HistoryStore::dropped_batches() const {
    std::lock_guard lock(queue_mutex_);
    return dropped_;
}

std::string HistoryStore::stopped_reason() const {
    // Read under db_mutex_ because stop_recording sets it under that lock.
    std::lock_guard lock(db_mutex_);
    return stopped_reason_;
}

void HistoryStore::run_writer() {
    open_database();
    while (true) {
        std::vector<model::SensorReading> batch;
        {
            std::unique_lock lock(queue_mutex_);
            queue_changed_.wait(
                lock, [this] { return stopping_ || !queue_.empty() || background_work_; });
            // Batches come before background work: a background step runs only when nothing waits,
            // and with the queue lock released so record is not held up.
            if (queue_.empty()) {
                if (stopping_) return;
                lock.unlock();
                background_step();
                continue;
            }
            batch = std::move(queue_.front());
            queue_.pop_front();
            // Set before the lock is released, so flush cannot see an empty queue while this batch
            // is still unwritten.
            writing_ = true;
        }
        stats_.add(batch);
        write(batch);
        {
            std::lock_guard lock(queue_mutex_);
            writing_ = false;
        }
        queue_changed_.notify_all();
    }
}

void HistoryStore::open_database() {
    // Set first, so a failed open is retried no sooner than one retry interval later.
    next_attempt_ = SteadyClock::now() + settings_.retry_interval;
    try {
        std::filesystem::create_directories(settings_.file.parent_path());
        if (unreadable(settings_.file)) throw SqliteError::damaged("the file cannot be read");
        auto db = open_history_database(settings_.file);
        // Opened and set up before db_mutex_ is taken, so reads are not blocked meanwhile.
        auto writer = std::make_unique<HistoryWriter>(*db, settings_, sensor_list_);
        std::lock_guard lock(db_mutex_);
        // The flags show a failure was logged, so only then is the recovery logged; clearing them
        // lets the next failure be logged again.
        if (told_busy_ || told_stopped_)
            base::log_line("[HISTORY] Recording into " + platform::path_text(settings_.file) +
                           " again");
        db_ = std::move(db);
        writer_ = std::move(writer);
        stopped_reason_.clear();
        told_busy_ = false;
        told_stopped_ = false;
    } catch (const SqliteError& error) {
        handle_failure(error, error.corrupt(), error.busy());
    } catch (const std::exception& error) {
        handle_failure(error, false, false);
    }
    update_background_work();
}

void HistoryStore::write(const std::vector<model::SensorReading>& batch) {
    // With no writer, a batch arriving before the retry time is passed over and is not counted as
    // dropped.
    if (!writer_ && SteadyClock::now() >= next_attempt_) open_database();
    if (!writer_) return;
    try {
        std::lock_guard lock(db_mutex_);
        writer_->write(batch);
        return;
    } catch (const SqliteError& error) {
        handle_failure(error, error.corrupt(), error.busy());
    } catch (const std::exception& error) {
        handle_failure(error, false, false);
    }
}

void HistoryStore::background_step() {
    try {
        std::lock_guard lock(db_mutex_);
        if (writer_) writer_->background_step();
    } catch (const SqliteError& error) {
        handle_failure(error, error.corrupt(), error.busy());
    } catch (const std::exception& error) {
        handle_failure(error, false, false);
    }
    update_background_work();
}

// Only this thread changes the writer; the flag tells the loop and `settle`.
void HistoryStore::update_background_work() {
    bool work = false;
    {
        std::lock_guard lock(db_mutex_);
        work = writer_ && writer_->has_background_work();
    }
    {
        std::lock_guard lock(queue_mutex_);
        background_work_ = work;
    }
    queue_changed_.notify_all();
}

void HistoryStore::close_database() {
    {
        std::lock_guard lock(db_mutex_);
        writer_.reset();
        db_.reset();
    }
    update_background_work();
}

// The damaged file keeps its name with the time it was found appended, beside the new
// one, so nothing in it is lost to a later attempt at recovering it.
bool HistoryStore::move_aside() {
    const auto aside = settings_.file.string() + ".corrupt-" +
                       compact_utc_time(static_cast<std::int64_t>(settings_.clock()));
    std::error_code error;
    std::filesystem::rename(settings_.file, aside, error);
    // When the file cannot be renamed, handle_failure goes on as for any other error.
    if (error) return false;
    // The companion files may not exist, so failed renames of them are ignored.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        std::filesystem::rename(settings_.file.string() + suffix, aside + suffix, ignored);
    }
    base::log_line("[HISTORY] The history database " + platform::path_text(settings_.file) +
                   " could not be read; it was moved to " +
                   platform::path_text(std::filesystem::path(aside)) + " and a new one started");
    return true;
}

void HistoryStore::handle_failure(const std::exception& error, bool corrupt, bool busy) {
    // Closed first so the file is not held open while it is renamed or reopened.
    close_database();
    const auto path = platform::path_text(settings_.file);
    if (corrupt && move_aside()) {
        open_database();
        return;
    }
    if (busy) {
        if (!told_busy_)
            base::log_line("[HISTORY] Another program is recording into " + path +
                           "; this one records no history");
        told_busy_ = true;
        // Empty log text, as the busy case has already logged once.
        stop_recording("Another program is recording into " + path, "");
        return;
    }
    stop_recording(std::string("Recording stopped: ") + error.what(),
                   "[HISTORY] Recording into " + path + " stopped: " + error.what() +
                       "; it resumes by itself when the file can be written");
}

void HistoryStore::stop_recording(std::string reason, const std::string& log_text) {
    // told_stopped_ is set only when something is logged, so a failure is logged once until a
    // successful open clears it.
    next_attempt_ = SteadyClock::now() + settings_.retry_interval;
    if (!told_stopped_ && !log_text.empty()) {
        base::log_line(log_text);
        told_stopped_ = true;
    }
    std::lock_guard lock(db_mutex_);
    stopped_reason_ = std::move(reason);
}

std::vector<SensorSeries> HistoryStore::history(const std::vector<std::string>& sensor_ids,
                                                std::int64_t from, std::int64_t to,
                                                std::int64_t max_points) {
    const auto plan =
        plan_read(settings_, from, to, static_cast<std::int64_t>(settings_.clock()), max_points);
    std::lock_guard lock(db_mutex_);
    if (!db_) throw HistoryUnavailable("The history is not available: " + stopped_reason_);
    try {
        return read_history(*db_, plan, sensor_ids, from, to);
    } catch (const SqliteError& error) {
        throw HistoryUnavailable(std::string("The history could not be read: ") + error.what());
    }
}

std::vector<StoredSensor> HistoryStore::sensors(const std::vector<std::string>& sensor_ids) {
    std::lock_guard lock(db_mutex_);
    if (!db_) throw HistoryUnavailable("The history is not available: " + stopped_reason_);
    try {
        return read_sensors(*db_, sensor_ids);
    } catch (const SqliteError& error) {
        throw HistoryUnavailable(std::string("The history could not be read: ") + error.what());
    }
}

}  // namespace calidra::history
