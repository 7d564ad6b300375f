#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>

namespace calidra::core {

// Writes the page's reports of its own failures (uncaught errors, rejected promises, a
// screen that failed to draw) to the log, one "[UI] ..." line each. A page failing in a
// loop would flood the log, so at most `lines_per_window` lines are written per window;
// the rest are counted, and the count goes out with the next line that may be written.
struct PageErrorLimits {
    std::size_t lines_per_window = 5;
    std::chrono::milliseconds window{60000};
    // Stack traces can be long; the first part names the fault.
    std::size_t max_message_bytes = 1000;
};

class PageErrorLog {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit PageErrorLog(Clock clock = std::chrono::steady_clock::now,
                          PageErrorLimits limits = {});

    // Safe from any thread: the browser shell answers commands on several.
    void report(std::string_view message);

  private:
    Clock clock_;
    PageErrorLimits limits_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point window_start_;
    std::size_t written_in_window_ = 0;
    std::size_t not_written_ = 0;
};

}  // namespace calidra::core
