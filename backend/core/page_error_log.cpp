#include "core/page_error_log.hpp"

#include <string>
#include <utility>

#include "base/log.hpp"
#include "common/utf8.hpp"

namespace calidra::core {
namespace {

// One line of the log whatever the page sent: valid UTF-8, no line breaks or other control
// characters that could forge a line of their own, cut on a character boundary.
std::string one_log_line(std::string_view message, std::size_t max_bytes) {
    std::string text = common::to_valid_utf8(message);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = ' ';
    }
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text + "…";
}

}  // namespace

PageErrorLog::PageErrorLog(Clock clock, PageErrorLimits limits)
    : clock_(std::move(clock)), limits_(limits), window_start_(clock_()) {}

void PageErrorLog::report(std::string_view message) {
    const auto line = "[UI] " + one_log_line(message, limits_.max_message_bytes);
    const std::lock_guard lock(mutex_);
    const auto now = clock_();
    if (now - window_start_ >= limits_.window) {
        window_start_ = now;
        written_in_window_ = 0;
    }
    if (written_in_window_ == limits_.lines_per_window) {
        ++not_written_;
        return;
    }
    ++written_in_window_;
    if (not_written_ > 0) {
        base::log_line("[UI] " + std::to_string(not_written_) +
                       " more page errors were not logged, to keep the log readable");
        not_written_ = 0;
    }
    base::log_line(line);
}

}  // namespace calidra::core
