#include "history/history_schema.hpp"

#include <string_view>

namespace calidra::history {
namespace {

// Times are milliseconds since the Unix epoch; a bucket's time is its start. Rows are
// keyed by sensor first, so a sensor's range is one contiguous read, except in `recent`:
// the readings of the open minute, keyed by time first, so that a batch adds to one or two
// pages at the end instead of one page per sensor. They move to the raw tier as the minute
// closes.
void create_tiers(Database& db) {
    db.execute(R"sql(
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
)sql");
}

// A row per reading or bucket cost some 30 bytes, nearly all of it SQLite's own; a row per
// sensor and block of time (tier_store, block_codec) costs a few bytes a point. Rowid
// tables, because a block of readings at several a second outgrows what a WITHOUT ROWID
// row keeps in its page. The rows of one point each are moved over in the background
// (HistoryWriter::background_step); a new file's, being empty, go at once.
void create_packed_tiers(Database& db) {
    for (const std::string_view tier : {"raw", "minute", "hour"}) {
        const std::string name(tier);
        db.execute("CREATE TABLE " + name +
                   "_blocks(sensor INTEGER NOT NULL, start INTEGER NOT NULL, "
                   "points BLOB NOT NULL, PRIMARY KEY(sensor, start))");
        auto rows = db.prepare("SELECT EXISTS(SELECT 1 FROM " + name + ")");
        rows.step();
        const bool empty = rows.integer(0) == 0;
        rows.reset();
        if (empty) db.execute("DROP TABLE " + name);
    }
}

struct SchemaStep {
    std::string_view name;
    void (*apply)(Database&);
};

// Each step runs once in a file's life, in this order, and is recorded by its name: a new
// table (of this component or another that keeps its data in this file) or a change to a
// table is a new step at the end, never an edit of a step that files have applied. Names
// rather than numbers, so that steps added side by side do not claim the same number. A
// file made before steps were recorded already has the first step's tables.
constexpr SchemaStep kSchemaSteps[] = {
    {"tiers", create_tiers},
    {"packed tiers", create_packed_tiers},
};

void apply_schema_steps(Database& db) {
    Transaction schema(db);
    db.execute("CREATE TABLE IF NOT EXISTS schema_steps(name TEXT PRIMARY KEY) WITHOUT ROWID");
    auto applied = db.prepare("SELECT 1 FROM schema_steps WHERE name = ?1");
    auto record = db.prepare("INSERT INTO schema_steps(name) VALUES(?1)");
    for (const auto& step : kSchemaSteps) {
        applied.bind(1, step.name);
        const bool done = applied.step();
        applied.reset();
        if (done) continue;
        step.apply(db);
        record.bind(1, step.name);
        record.run();
    }
    schema.commit();
}

std::int64_t pragma_integer(Database& db, std::string_view pragma) {
    auto query = db.prepare("PRAGMA " + std::string(pragma));
    return query.step() ? query.integer(0) : 0;
}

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
    apply_schema_steps(*db);
    // Pages of a damaged file that the schema did not touch show up here rather than in
    // the middle of recording.
    auto check = db->prepare("PRAGMA quick_check(1)");
    if (check.step() && check.text(0) != "ok")
        throw SqliteError::damaged("the history database is damaged: " + check.text(0));
    return db;
}

bool mostly_free_pages(Database& db) {
    constexpr std::int64_t kFewPages = 256;
    const std::int64_t free_pages = pragma_integer(db, "freelist_count");
    return free_pages > kFewPages && free_pages * 4 > pragma_integer(db, "page_count");
}

}  // namespace calidra::history
