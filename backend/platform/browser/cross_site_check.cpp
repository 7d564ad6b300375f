/*
 * Decides whether a request to the interface came from another site's page, and limits how often
 * refusals are logged. cross_site_refusal checks Origin, then Sec-Fetch-Site, then a POST's
 * Content-Type, and gives the first failing reason.
 */
#include "platform/browser/cross_site_check.hpp"

#include <algorithm>
#include <cctype>

#include "base/log.hpp"
#include "platform/browser/header_text.hpp"

namespace calidra::platform {
namespace {

// "application/json; charset=utf-8" is JSON too.
bool is_json_media_type(std::string_view content_type) {
    // Only the part before any parameter counts, trimmed and lowercased: "Application/JSON ;
    // charset=utf-8" gives "application/json".
    return lowercase(trim_header_space(content_type.substr(0, content_type.find(';')))) ==
           "application/json";
}

// Header values go into the log only as short printable text.
std::string printable(std::string_view text) {
    constexpr std::size_t kMaxLength = 100;
    std::string result;
    for (const char c : text.substr(0, kMaxLength))
        result += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.size() > kMaxLength) result += "...";
    return result;
}

}  // namespace

bool is_interface_request(std::string_view method, std::string_view path) {
    return path.starts_with("/api/") || (method != "GET" && method != "HEAD");
}

std::optional<std::string> cross_site_refusal(const RequestSource& request) {
    if (request.origin && lowercase(*request.origin) != "http://" + lowercase(request.host))
        return "it came from the page of another origin (" + printable(*request.origin) + ")";
    if (request.fetch_site) {
        const auto site = lowercase(*request.fetch_site);
        if (site != "same-origin" && site != "none")
            return "the browser sent it for a " + printable(site) + " page";
    }
    if (request.method == "POST" &&
        !(request.content_type && is_json_media_type(*request.content_type)))
        return "its body is not declared as application/json";
    return std::nullopt;
}

void RefusalLog::refused(std::string_view source, std::string_view reason) {
    const auto now = std::chrono::steady_clock::now();
    const auto key = printable(source);
    {
        std::lock_guard lock(mutex_);
        // Expired sources are forgotten first, so a source may log again after the interval; with
        // 64 fresh sources, new ones stay unlogged until some expire.
        std::erase_if(last_logged_,
                      [&](const auto& entry) { return now - entry.second >= interval_; });
        if (last_logged_.contains(key) || last_logged_.size() >= kMaxSources) return;
        last_logged_.emplace(key, now);
    }
    base::log_line("[SHELL] Refused a request from " + key + ": " + std::string(reason));
}

}  // namespace calidra::platform
