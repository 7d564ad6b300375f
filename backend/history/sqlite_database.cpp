/*
 * Wraps the SQLite C API in three owning types: Database holds one connection, Statement a
 * prepared statement that is bound and stepped on it, and Transaction a BEGIN IMMEDIATE that rolls
 * back unless committed. Every failing call becomes a SqliteError carrying the primary result
 * code, so callers can branch on corrupt() or busy(). Statements keep the raw connection handle,
 * so a Database must outlive the Statements and Transactions made from it.
 */
#include "history/sqlite_database.hpp"

#include <sqlite3.h>

#include "platform/paths.hpp"

namespace calidra::history {
namespace {

[[noreturn]] void throw_error(sqlite3* db, int code) {
    // Without a connection there is no per-connection message, so the text comes from the code
    // alone.
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // Extended codes keep their primary code in the low byte, so the mask maps every busy or
    // corrupt variant onto the plain code that corrupt() and busy() compare against.
    throw SqliteError(code & 0xff, message);
}

}  // namespace

SqliteError SqliteError::damaged(const std::string& what) {
    // Uses SQLITE_CORRUPT so that corrupt() is true and a damage check of our own is handled
    // exactly like damage SQLite found.
    return SqliteError(SQLITE_CORRUPT, what);
}

bool SqliteError::corrupt() const {
    // SQLITE_NOTADB covers a file whose header is not a database at all.
    return code_ == SQLITE_CORRUPT || code_ == SQLITE_NOTADB;
}

bool SqliteError::busy() const {
    return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED;
}

Database::Database(const std::filesystem::path& file) {
    const auto name = platform::path_text(file);
    const int code =
        sqlite3_open_v2(name.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // The error, message included, is built before the close, since closing the handle frees
        // the message it points into.
        const SqliteError error(code & 0xff,
                                db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close(db_);
        throw error;
    }
    sqlite3_extended_result_codes(db_, 0);
}

Database::~Database() {
    // close_v2 defers the actual close until any statements still open are finalised, instead of
    // failing.
    sqlite3_close_v2(db_);
}

void Database::execute(std::string_view sql) {
    // The view may not be null-terminated, and sqlite3_exec needs a C string.
    const std::string text(sql);
    const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) throw_error(db_, code);
}

Statement Database::prepare(std::string_view sql) {
    return Statement(*this, sql);
}

Statement::Statement(Database& db, std::string_view sql) : db_(db.handle()) {
    const int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (code != SQLITE_OK) throw_error(db_, code);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    // The moved-from destructor then finalises a null pointer, which SQLite treats as a no-op.
    other.stmt_ = nullptr;
}

void Statement::fail(int code) const {
    throw_error(db_, code);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (const int code = sqlite3_bind_int64(stmt_, index, value); code != SQLITE_OK) fail(code);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (const int code = sqlite3_bind_double(stmt_, index, value); code != SQLITE_OK) fail(code);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    const int code = sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                       SQLITE_TRANSIENT);
    if (code != SQLITE_OK) fail(code);
    return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
    const int code =
        sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) fail(code);
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Reset before throwing, so the statement does not stay mid-execution and can be stepped again
    // on its next use.
    sqlite3_reset(stmt_);
    fail(code);
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    sqlite3_reset(stmt_);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::text(int column) const {
    const auto* bytes = sqlite3_column_text(stmt_, column);
    return bytes == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(bytes),
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string_view Statement::blob(int column) const {
    // A zero-length blob also comes back as a null pointer, so it too becomes an empty view.
    const void* bytes = sqlite3_column_blob(stmt_, column);
    return bytes == nullptr
               ? std::string_view()
               : std::string_view(static_cast<const char*>(bytes),
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db) : db_(db) {
    // IMMEDIATE takes the write lock at once, so a database held elsewhere fails here as busy
    // rather than partway through the writes.
    db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Plain exec with its result ignored, because a destructor must not throw, least of all while
    // unwinding from the failure that skipped the commit.
    if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.execute("COMMIT");
    // Cleared only after COMMIT succeeds, so a failed commit is still rolled back by the
    // destructor.
    open_ = false;
}

}  // namespace calidra::history
