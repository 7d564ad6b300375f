#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace calidra::platform {

// What a request says about where it comes from; a header the request lacks is nothing.
struct RequestSource {
    std::string method;
    // Already checked against the served addresses (or anything, in token mode).
    std::string host;
    std::optional<std::string> origin;
    std::optional<std::string> fetch_site;
    std::optional<std::string> content_type;
};

// Why a request to the shell's interface must be refused as one that another site's page
// made; nothing when it may pass. The browser names the page behind a request in `Origin`
// and `Sec-Fetch-Site`, which a page cannot forge, so when present they must name this very
// origin (or, for Sec-Fetch-Site, a request the user typed). A request with neither comes
// from no browser page. POSTs must also be declared JSON: a form or a script of another
// site can only send JSON after a CORS preflight, which this server never answers.
std::optional<std::string> cross_site_refusal(const RequestSource& request);

// Whether `path` and `method` reach the shell's interface rather than the page's files:
// everything under /api/, and any request that is not a plain read.
bool is_interface_request(std::string_view method, std::string_view path);

// Logs refused requests, at most one line per source in each `interval`, and a bounded
// number of sources, so that a hostile page cannot flood the log.
class RefusalLog {
  public:
    explicit RefusalLog(std::chrono::steady_clock::duration interval = std::chrono::minutes(1))
        : interval_(interval) {}

    void refused(std::string_view source, std::string_view reason);

  private:
    static constexpr std::size_t kMaxSources = 64;
    std::chrono::steady_clock::duration interval_;
    std::mutex mutex_;
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> last_logged_;
};

}  // namespace calidra::platform
