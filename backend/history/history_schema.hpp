#pragma once

#include <filesystem>
#include <memory>

#include "history/sqlite_database.hpp"

namespace calidra::history {

// Opens the history file, creating its tables when new, and takes it for this program
// alone: a second program on the same file gets SqliteError with busy() true. Throws
// SqliteError with corrupt() true when the file is not a readable database.
std::unique_ptr<Database> open_history_database(const std::filesystem::path& file);

// Values are stored as integers in thousandths: three decimals are all any sensor shows,
// and small integers take a fraction of the space of floating-point numbers on disk.
inline constexpr double kValueScale = 1000.0;

}  // namespace calidra::history
