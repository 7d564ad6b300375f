#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calidra::base {

// Writes one diagnostic line (the caller supplies its "[TAG] " prefix) to standard error,
// whole and followed by a line feed, even when several threads log at once.
void log_line(std::string_view line);

// Sends log lines to `sink` instead of standard error while it lives; for tests that check
// what the back end reports.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;
};

}  // namespace calidra::base
