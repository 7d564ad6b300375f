#include "history/history_schema.hpp"

namespace calidra::history {
namespace {

// Times are milliseconds since the Unix epoch; a bucket's time is its start. Rows are
// keyed by sensor first, so a sensor's range is one contiguous read, except in `recent`:
// the readings of the open minute, keyed by time first, so that a batch adds to one or two
// pages at the end instead of one page per sensor. They move to `raw` as the minute closes.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sensors(
    key INTEGER PRIMARY KEY,
    id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    sensor_type TEXT NOT NULL,
    category TEXT NOT NULL,
    hardware TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS recent(
    t INTEGER NOT NULL, sensor INTEGER NOT NULL, value INTEGER NOT NULL,
    PRIMARY KEY(t, sensor)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS raw(
    sensor INTEGER NOT NULL, t INTEGER NOT NULL, value INTEGER NOT NULL,
    PRIMARY KEY(sensor, t)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS minute(
    sensor INTEGER NOT NULL, t INTEGER NOT NULL,
    min INTEGER NOT NULL, max INTEGER NOT NULL, mean INTEGER NOT NULL, count INTEGER NOT NULL,
    PRIMARY KEY(sensor, t)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS hour(
    sensor INTEGER NOT NULL, t INTEGER NOT NULL,
    min INTEGER NOT NULL, max INTEGER NOT NULL, mean INTEGER NOT NULL, count INTEGER NOT NULL,
    PRIMARY KEY(sensor, t)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS progress(name TEXT PRIMARY KEY, until INTEGER NOT NULL);
)sql";

}  // namespace

std::unique_ptr<Database> open_history_database(const std::filesystem::path& file) {
    auto db = std::make_unique<Database>(file);
    // Exclusive locking before WAL: the file stays locked for as long as this program
    // records, so a second copy of the program is refused instead of interleaving its
    // batches, and WAL needs no shared-memory file then.
    db->execute("PRAGMA locking_mode=EXCLUSIVE");
    db->execute("PRAGMA journal_mode=WAL");
    // A killed program loses nothing committed in WAL mode at this level; only a power
    // loss may take the newest batches.
    db->execute("PRAGMA synchronous=NORMAL");
    db->execute("PRAGMA busy_timeout=0");
    {
        Transaction schema(*db);
        db->execute(kSchema);
        schema.commit();
    }
    // Pages of a damaged file that the schema did not touch show up here rather than in
    // the middle of recording.
    auto check = db->prepare("PRAGMA quick_check(1)");
    if (check.step() && check.text(0) != "ok")
        throw SqliteError::damaged("the history database is damaged: " + check.text(0));
    return db;
}

}  // namespace calidra::history
