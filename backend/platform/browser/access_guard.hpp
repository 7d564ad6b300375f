#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calidra::platform {

// Decides whether a request may reach the browser shell. Bound to loopback, only requests
// naming the bound address in their Host header pass, which defeats DNS rebinding. Bound to
// any other address, every request must carry the random access token, either as the
// `token` query parameter (a first visit) or as the cookie that visit sets, which is named
// for the port.
class AccessGuard {
  public:
    // Beyond loopback the token is `access_token`, or a random one when that is empty.
    AccessGuard(std::string_view bind_address, std::uint16_t port, std::string access_token = {});

    struct Verdict {
        bool allowed = false;
        // The cookie to set when the token came in the query: the shell then sends the
        // browser on to the address without it.
        std::optional<std::string> set_cookie;
        int status = 0;
        std::string refusal;
    };

    Verdict check(std::string_view host_header, std::string_view cookie_header,
                  std::string_view query_token) const;

    // Whether an Authorization header carries the access token as a bearer token, which is
    // how a Prometheus server sends it. Never when bound to loopback, where there is none.
    bool accepts_bearer(std::string_view authorization_header) const;

    // Empty when bound to loopback.
    const std::string& token() const { return token_; }

  private:
    std::vector<std::string> allowed_hosts_;
    std::string token_;
    std::string cookie_name_;
};

bool is_loopback_address(std::string_view address);

// `byte_count` bytes from the system's cryptographic random source, in hexadecimal.
std::string random_hex(std::size_t byte_count);

// "host:port" with an IPv6 literal in brackets, as in URLs and Host headers.
std::string host_and_port(std::string_view address, std::uint16_t port);

}  // namespace calidra::platform
