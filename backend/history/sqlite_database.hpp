#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace calidra::history {

// A failed SQLite call, with SQLite's primary result code so callers can tell a corrupt
// file from a full disk or a database another program holds.
class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    // A damaged database found by a check of our own rather than by SQLite's reader.
    static SqliteError damaged(const std::string& what);
    int code() const { return code_; }
    // The file is not a database or its pages are damaged.
    bool corrupt() const;
    // Another connection holds the lock this one needs.
    bool busy() const;

  private:
    int code_;
};

class Statement;

// One open connection. Values only ever reach SQL as bound parameters.
class Database {
  public:
    // Opens (creating when missing) the file read-write; throws SqliteError.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void execute(std::string_view sql);
    Statement prepare(std::string_view sql);
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// A prepared statement; `bind` counts parameters from 1 as SQLite does.
class Statement {
  public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind_blob(int index, std::string_view bytes);
    // True while a row is available; false once the statement is done.
    bool step();
    // Runs a statement that returns no rows, then resets it for the next use. Bindings stay
    // until bound again.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    // Valid until the statement steps again or is reset.
    std::string_view blob(int column) const;
    bool is_null(int column) const;

  private:
    [[noreturn]] void fail(int code) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Holds a transaction open; rolls it back unless committed.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database& db_;
    bool open_ = true;
};

}  // namespace calidra::history
