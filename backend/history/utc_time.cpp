/*
 * Formats millisecond timestamps as UTC text with std::chrono's calendar types and snprintf, so no
 * time zone setting enters the result. Both formatters share one split of the instant into date
 * and clock fields.
 */
#include "history/utc_time.hpp"

#include <chrono>
#include <cstdio>

namespace calidra::history {
namespace {

struct UtcParts {
    int year;
    unsigned month, day, hour, minute, second, millisecond;
};

UtcParts utc_parts(std::int64_t millis) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(millis)};
    // floor, not truncation, puts times before the epoch on the previous day, so −1 ms becomes
    // 1969-12-31 23:59:59.999.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    return {static_cast<int>(date.year()),
            static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()),
            static_cast<unsigned>(clock.hours().count()),
            static_cast<unsigned>(clock.minutes().count()),
            static_cast<unsigned>(clock.seconds().count()),
            static_cast<unsigned>(clock.subseconds().count())};
}

}  // namespace

std::string iso_utc_time(std::int64_t millis) {
    const auto t = utc_parts(millis);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

std::string compact_utc_time(std::int64_t millis) {
    const auto t = utc_parts(millis);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02u%02u%02uZ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

}  // namespace calidra::history
