#include "bridge/traffic_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/log.hpp"

namespace calidra::bridge {
namespace {

using namespace std::chrono_literals;
using base::ScopedLogCapture;

// A connection's traffic on a clock the test moves by hand.
struct ClockedLog {
    explicit ClockedLog(TrafficLogPolicy policy = {}) : log(policy, [this] { return now; }) {}

    // One line on the wire and what came of it.
    void message() {
        log.received(100);
        log.parsed("[BRIDGE_PARSED] message");
    }
    void failure() {
        log.received(10);
        log.failed("[BRIDGE_PARSE_FAIL] failure");
    }

    TrafficLog::Clock::time_point now{};
    TrafficLog log;
};

long count_starting(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.starts_with(prefix); });
}

TEST(TrafficLog, EveryLineInTheFirstMinuteThenFailuresAndASummaryAMinute) {
    ScopedLogCapture capture;
    ClockedLog traffic;
    traffic.message();
    traffic.failure();
    traffic.now += 59s;
    traffic.message();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "[BRIDGE_RECV] Received raw TCP payload: 100 bytes",
                                   "[BRIDGE_PARSED] message",
                                   "[BRIDGE_RECV] Received raw TCP payload: 10 bytes",
                                   "[BRIDGE_PARSE_FAIL] failure",
                                   "[BRIDGE_RECV] Received raw TCP payload: 100 bytes",
                                   "[BRIDGE_PARSED] message",
                               }));

    // A second later: a message a second for a minute, with twelve failures among them.
    traffic.now += 1s;
    for (int second = 0; second < 60; ++second) {
        traffic.message();
        if (second % 5 == 0) traffic.failure();
        traffic.now += 1s;
    }
    traffic.log.pass_time();
    const auto lines = capture.lines();
    const std::vector<std::string> after_first_minute(lines.begin() + 6, lines.end());
    ASSERT_EQ(after_first_minute.size(), 12U) << ::testing::PrintToString(after_first_minute);
    EXPECT_EQ(after_first_minute.front(),
              "[BRIDGE] Per-line logging ends after 6 lines; from now on only undecodable lines "
              "and a summary of every 60 s are logged (--verbose logs every line)");
    EXPECT_EQ(count_starting(after_first_minute, "[BRIDGE_PARSE_FAIL] "), 10)
        << "ten failures a minute are shown";
    EXPECT_EQ(after_first_minute.back(),
              "[BRIDGE] Last 60 s: 60 messages, 6120 bytes, 12 undecodable lines (2 not shown)");

    // A quiet minute leaves no summary; the next busy one has its own counts.
    traffic.now += 60s;
    traffic.log.pass_time();
    traffic.message();
    traffic.now += 60s;
    traffic.log.pass_time();
    const auto later = capture.lines();
    EXPECT_EQ(
        std::vector<std::string>(later.begin() + static_cast<long>(lines.size()), later.end()),
        std::vector<std::string>{
            "[BRIDGE] Last 60 s: 1 messages, 100 bytes, 0 undecodable lines (0 not shown)"});
}

TEST(TrafficLog, AFloodEndsThePerLineLogEarly) {
    ScopedLogCapture capture;
    ClockedLog traffic({.detail_line_budget = 100});
    for (int i = 0; i < 10000; ++i)
        traffic.message();
    const auto lines = capture.lines();
    EXPECT_EQ(count_starting(lines, "[BRIDGE_RECV] "), 50);
    EXPECT_EQ(count_starting(lines, "[BRIDGE_PARSED] "), 50);
    EXPECT_EQ(lines.size(), 101U);

    traffic.now += 60s;
    traffic.log.pass_time();
    EXPECT_EQ(capture.lines().back(),
              "[BRIDGE] Last 60 s: 9950 messages, 995000 bytes, 0 undecodable lines (0 not "
              "shown)");
}

TEST(TrafficLog, VerboseKeepsEveryLine) {
    ScopedLogCapture capture;
    ClockedLog traffic({.verbose = true, .detail_line_budget = 10});
    for (int minute = 0; minute < 3; ++minute) {
        for (int i = 0; i < 20; ++i) {
            traffic.message();
            traffic.failure();
        }
        traffic.now += 61s;
        traffic.log.pass_time();
    }
    const auto lines = capture.lines();
    EXPECT_EQ(lines.size(), 240U);
    EXPECT_EQ(count_starting(lines, "[BRIDGE] "), 0);
}

}  // namespace
}  // namespace calidra::bridge
