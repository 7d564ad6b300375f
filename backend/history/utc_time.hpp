#pragma once

#include <cstdint>
#include <string>

namespace calidra::history {

// A time in milliseconds since the Unix epoch as UTC text, the same on every system.
// "2026-12-16T21:30:00.250Z": ISO 8601, as spreadsheets read it.
std::string iso_utc_time(std::int64_t millis);
// "20261216T213000Z": sorts by time and is valid in a file name on every system.
std::string compact_utc_time(std::int64_t millis);

}  // namespace calidra::history
