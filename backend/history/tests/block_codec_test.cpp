/*
 * Checks the block codec both ways. Each list of points, from an empty list through readings
 * anywhere in a minute, buckets with gaps and values at the limits of int64, must come back from
 * an encode-then-decode unchanged. Byte strings that are not a valid block must make decode_block
 * throw a SqliteError that reports itself as corrupt.
 */
#include "history/block_codec.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "history/sqlite_database.hpp"
#include "history/tests/history_test_support.hpp"

namespace calidra::history {
namespace {

using namespace testing;

// The limits of the value type, used in the whole-range case for values and counts.
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();

TEST(BlockCodec, EveryPointComesBackAsItWasStored) {
    // Two frames, one for single readings and one for minute buckets, shared by the cases below.
    const BlockFrame readings{kNow, kMinute, 1};
    const BlockFrame minutes{kNow, kHour, kMinute};
    struct Case {
        const char* name;
        BlockFrame frame;
        std::vector<StoredPoint> points;
    } cases[] = {
        {"no points", minutes, {}},
        {"readings at any millisecond of the minute",
         readings,
         {{kNow, 1, 40125, 40125, 40125},
          {kNow + 250, 1, 99000, 99000, 99000},
          {kNow + 251, 1, -5, -5, -5},
          {kNow + kMinute - 1, 1, 40000, 40000, 40000}}},
        {"buckets with gaps, first and last minute",
         minutes,
         {{kNow, 60, 40000, 40917, 95000},
          {kNow + 30 * kMinute, 1, 41000, 41000, 41000},
          {kNow + 59 * kMinute, 3600, 38000, 38000, 38000}}},
        {"a single reading whose extremes differ from its mean", minutes, {{kNow, 1, 10, 20, 30}}},
        {"the whole range of values and counts",
         readings,
         {{kNow, kLargest / 2, kSmallest, 0, kLargest},
          {kNow + 1, 1, kLargest, kLargest, kLargest},
          {kNow + 2, 7, kSmallest, kSmallest, kSmallest},
          {kNow + 3, 2, kSmallest, kLargest, kLargest}}},
    };
    // Comparison uses StoredPoint's defaulted ==, so every field must survive the round trip; the
    // case name shows which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(decode_block(c.frame, encode_block(c.frame, c.points)), c.points) << c.name;
}

TEST(BlockCodec, BytesThatAreNoBlockAreADamagedFile) {
    const BlockFrame readings{kNow, kMinute, 1};
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ends in the middle of a number", "\x80"},
        {"a number beyond 64 bits", std::string(9, '\xff') + '\x02'},
        {"a point past the end of its block", std::string("\xe0\xd4\x03\x02\x00", 5)},
        {"a second point past the end", std::string("\x00\x02\x00\xdf\xd4\x03\x02\x00", 8)},
        {"a point of no readings", std::string("\x00\x00\x00", 3)},
        {"extremes announced but missing", std::string("\x00\x03\x02", 3)},
    };
    // Every case must throw: reaching ADD_FAILURE means the bytes were accepted, and an exception
    // other than SqliteError escapes and fails the test.
    for (const auto& c : cases) {
        try {
            decode_block(readings, c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SqliteError& error) {
            // Decoding errors must be reported as damage, as corrupt() checks, and not as some
            // other kind of SQLite failure.
            EXPECT_TRUE(error.corrupt()) << c.name;
        }
    }
}

}  // namespace
}  // namespace calidra::history
