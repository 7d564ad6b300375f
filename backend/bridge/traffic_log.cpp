#include "bridge/traffic_log.hpp"

#include <utility>

#include "base/log.hpp"

namespace calidra::bridge {

TrafficLog::TrafficLog(TrafficLogPolicy policy, ClockSource clock)
    : policy_(policy), clock_(std::move(clock)), detail_end_(clock_() + policy_.detail_period) {}

bool TrafficLog::detailed(Clock::time_point now) {
    if (policy_.verbose) return true;
    if (interval_start_) return false;
    if (now < detail_end_ && detail_lines_ < policy_.detail_line_budget) return true;
    interval_start_ = now;
    base::log_line(
        "[BRIDGE] Per-line logging ends after " + std::to_string(detail_lines_) +
        " lines; from now on only undecodable lines and a summary of every " +
        std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(policy_.summary_interval).count()) +
        " s are logged (--verbose logs every line)");
    return false;
}

void TrafficLog::write_detail(const std::string& line) {
    ++detail_lines_;
    base::log_line(line);
}

void TrafficLog::received(std::size_t wire_bytes) {
    const auto now = clock_();
    if (detailed(now)) {
        write_detail("[BRIDGE_RECV] Received raw TCP payload: " + std::to_string(wire_bytes) +
                     " bytes");
        return;
    }
    pass_time();
    counts_.bytes += wire_bytes;
}

void TrafficLog::parsed(const std::string& line) {
    if (detailed(clock_())) {
        write_detail(line);
        return;
    }
    ++counts_.messages;
}

void TrafficLog::failed(const std::string& line) {
    if (detailed(clock_())) {
        write_detail(line);
        return;
    }
    ++counts_.failures;
    if (counts_.failures <= policy_.failures_shown_per_interval) {
        base::log_line(line);
    } else {
        ++counts_.failures_not_shown;
    }
}

void TrafficLog::pass_time() {
    const auto now = clock_();
    if (detailed(now) || now - *interval_start_ < policy_.summary_interval) return;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now - *interval_start_).count();
    interval_start_ = now;
    const auto counts = std::exchange(counts_, {});
    if (counts.bytes == 0 && counts.failures == 0) return;
    base::log_line("[BRIDGE] Last " + std::to_string(seconds) + " s: " +
                   std::to_string(counts.messages) + " messages, " + std::to_string(counts.bytes) +
                   " bytes, " + std::to_string(counts.failures) + " undecodable lines (" +
                   std::to_string(counts.failures_not_shown) + " not shown)");
}

}  // namespace calidra::bridge
