/*
 * Checks both UTC formatters against fixed instants: the epoch, a leap day, and times whose
 * milliseconds show in the ISO text only.
 */
#include "history/utc_time.hpp"

#include <gtest/gtest.h>

namespace calidra::history {
namespace {

TEST(UtcTime, WritesTheSameTextOnEverySystem) {
    struct Case {
        std::int64_t millis;
        const char* iso;
        const char* compact;
    };
    // The compact text drops the milliseconds instead of rounding them, so 999 ms still gives
    // second 00 and 001 ms gives second 59.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00.000Z", "19700101T000000Z"},
        {951782400999, "2000-02-29T00:00:00.999Z", "20000229T000000Z"},
        {1797456600250, "2026-12-16T21:30:00.250Z", "20261216T213000Z"},
        {4102444799001, "2099-12-31T23:59:59.001Z", "20991231T235959Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso_utc_time(c.millis), c.iso);
        EXPECT_EQ(compact_utc_time(c.millis), c.compact);
    }
}

}  // namespace
}  // namespace calidra::history
