#pragma once

#include <filesystem>
#include <memory>

#include "history/sqlite_database.hpp"

namespace calidra::history {

// Opens the history file, creating its tables when new and bringing an older file's up to
// date, and takes it for this program alone: a second program on the same file gets SqliteError
// with busy() true. Throws SqliteError with corrupt() true when the file is not a readable
// database.
std::unique_ptr<Database> open_history_database(const std::filesystem::path& file);

// Whether at least a quarter of the file (and more than a few pages) is free pages, as
// packing an older file's rows leaves it, which only VACUUM gives back to the disk.
bool mostly_free_pages(Database& db);

// Values are stored as integers in thousandths: three decimals are all any sensor shows,
// and small integers take a fraction of the space of floating-point numbers on disk.
inline constexpr double kValueScale = 1000.0;

}  // namespace calidra::history
