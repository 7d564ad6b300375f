#include "core/page_error_log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/commands.hpp"

namespace calidra::core {
namespace {

using namespace std::chrono_literals;
using base::ScopedLogCapture;
using Lines = std::vector<std::string>;

class PageErrors : public ::testing::Test {
  protected:
    PageErrorLog log_{[this] { return now_; }, {.lines_per_window = 2, .window = 60s}};
    std::chrono::steady_clock::time_point now_{};
    ScopedLogCapture capture_;
};

TEST_F(PageErrors, AReportIsOneSafeLogLine) {
    log_.report("TypeError: x is undefined\n    at render (app.js:1:2)\r\x1b[2J");
    log_.report(std::string("bad \xff byte"));
    EXPECT_EQ(capture_.lines(),
              (Lines{"[UI] TypeError: x is undefined     at render (app.js:1:2)  [2J",
                     "[UI] bad \xEF\xBF\xBD byte"}));
}

TEST_F(PageErrors, ALongMessageIsCutOnACharacterBoundary) {
    PageErrorLog log{[this] { return now_; }, {.max_message_bytes = 6}};
    log.report("abcde\xC3\xA9xyz");
    EXPECT_EQ(capture_.lines(), (Lines{"[UI] abcde…"}));
}

TEST_F(PageErrors, AFloodIsCutToAFewLinesAMinuteAndCounted) {
    for (int i = 0; i < 10; ++i)
        log_.report("loop " + std::to_string(i));
    now_ += 59s;
    log_.report("still in the first minute");
    EXPECT_EQ(capture_.lines(), (Lines{"[UI] loop 0", "[UI] loop 1"}));
    now_ += 1s;
    log_.report("next minute");
    EXPECT_EQ(capture_.lines(),
              (Lines{"[UI] loop 0", "[UI] loop 1",
                     "[UI] 9 more page errors were not logged, to keep the log readable",
                     "[UI] next minute"}));
}

TEST_F(PageErrors, TheCommandTakesExactlyAMessage) {
    const auto reply =
        dispatch_page_error_report("report_page_error", R"({"message":"boom"})", log_);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, platform::CommandReply::Kind::result);
    EXPECT_EQ(reply->text, "null");
    for (const char* args : {"{}", R"({"message":1})", R"({"message":"a","more":1})", "[]", "x"}) {
        const auto refused = dispatch_page_error_report("report_page_error", args, log_);
        ASSERT_TRUE(refused) << args;
        EXPECT_EQ(refused->kind, platform::CommandReply::Kind::refusal) << args;
        EXPECT_EQ(refused->text, R"(report_page_error takes {"message": text})");
    }
    EXPECT_FALSE(dispatch_page_error_report("get_sensors", "{}", log_));
    EXPECT_EQ(capture_.lines(), (Lines{"[UI] boom"}));
}

}  // namespace
}  // namespace calidra::core
