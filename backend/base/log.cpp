/*
 * Writes diagnostic lines to standard error, or collects them in memory while a capture is active,
 * with one lazily built process-wide state and mutex behind every call. ScopedLogCapture turns
 * capture on when built and off when destroyed, clearing the collected lines both times, so an
 * inner capture empties an outer one's lines and ends its capture too.
 */
#include "base/log.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace calidra::base {
namespace {

struct LogState {
    std::mutex mutex;
    bool capturing = false;
    std::vector<std::string> captured;
};

// A function-local static is built on first use, and that construction is thread-safe, so the
// first log call may come from any thread.
LogState& state() {
    static LogState instance;
    return instance;
}

}  // namespace

void log_line(std::string_view line) {
    auto& log = state();
    std::lock_guard lock(log.mutex);
    if (log.capturing) {
        log.captured.emplace_back(line);
        return;
    }
    // The line and its line feed go out in one fwrite made under the lock, so lines from several
    // threads never interleave.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

ScopedLogCapture::ScopedLogCapture() {
    auto& log = state();
    std::lock_guard lock(log.mutex);
    log.capturing = true;
    log.captured.clear();
}

ScopedLogCapture::~ScopedLogCapture() {
    auto& log = state();
    std::lock_guard lock(log.mutex);
    log.capturing = false;
    log.captured.clear();
}

std::vector<std::string> ScopedLogCapture::lines() const {
    auto& log = state();
    std::lock_guard lock(log.mutex);
    // Returns a copy, so the caller reads the lines without holding the lock.
    return log.captured;
}

bool ScopedLogCapture::contains(std::string_view line) const {
    // Whole lines are compared, so a substring of a captured line does not count as contained.
    const auto captured = lines();
    return std::find(captured.begin(), captured.end(), line) != captured.end();
}

}  // namespace calidra::base
