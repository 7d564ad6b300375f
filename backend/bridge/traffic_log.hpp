#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace calidra::bridge {

// Which of a connection's per-line log lines reach the log.
struct TrafficLogPolicy {
    // Every line, for as long as the connection lives.
    bool verbose = false;
    // After a launch every receive and parse line is written for this long, when a fault
    // is being looked into...
    std::chrono::milliseconds detail_period{60000};
    // ...unless this many have been written sooner: a flood would fill the journal.
    std::size_t detail_line_budget = 10000;
    // Afterwards one summary line for each interval in which anything arrived, and of the
    // undecodable lines at most this many per interval.
    std::chrono::milliseconds summary_interval{60000};
    std::uint32_t failures_shown_per_interval = 10;
};

// The log of one connection's traffic: every line at first, then only failures (a few per
// interval, the rest counted) and a summary of each interval. Belongs to the thread that
// receives the lines.
class TrafficLog {
  public:
    using Clock = std::chrono::steady_clock;
    using ClockSource = std::function<Clock::time_point()>;

    // The detail period starts now, on `clock`.
    explicit TrafficLog(TrafficLogPolicy policy = {}, ClockSource clock = Clock::now);

    void received(std::size_t wire_bytes);
    void parsed(const std::string& line);
    void failed(const std::string& line);
    // Writes the summary of an interval that has ended; called when nothing arrived too.
    void pass_time();

  private:
    bool detailed(Clock::time_point now);
    void write_detail(const std::string& line);

    TrafficLogPolicy policy_;
    ClockSource clock_;
    Clock::time_point detail_end_;
    std::size_t detail_lines_ = 0;
    // Set once the detail period is over: the start of the current summary interval.
    std::optional<Clock::time_point> interval_start_;

    struct IntervalCounts {
        std::uint64_t messages = 0;
        std::uint64_t bytes = 0;
        std::uint64_t failures = 0;
        std::uint64_t failures_not_shown = 0;
    };
    IntervalCounts counts_;
};

}  // namespace calidra::bridge
