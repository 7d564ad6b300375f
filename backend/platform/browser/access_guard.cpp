/*
 * Implements the guard's two modes and the helpers it shares with the shell. The constructor picks
 * the mode from the bind address: for loopback it fills the list of Host values that pass, and
 * otherwise it keeps a token and a cookie name that includes the port. `check` and
 * `accepts_bearer` branch on whether a token is set. Every token comparison goes through
 * `same_token`, and the Cookie header is scanned pair by pair for the guard's cookie.
 */
#include "platform/browser/access_guard.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/browser/header_text.hpp"
#include "platform/browser/system_calls.hpp"

namespace calidra::platform {
namespace {

// Takes as long for a wrong token as for a right one, so timing gives nothing away.
bool same_token(std::string_view given, std::string_view token) {
    // An empty value, as from a missing cookie or query parameter, fails here, because in token
    // mode the token is never empty.
    if (given.size() != token.size()) return false;
    // Every byte's XOR is ORed in with no early exit, so any difference leaves a bit set.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ token[i]);
    return difference == 0;
}

// Returns the value of the first pair named exactly `name`, each pair trimmed first, or an empty
// view when none matches. For "a=1; calidra_token_8080=ab" the second pair gives "ab".
std::string_view cookie_value(std::string_view cookie_header, std::string_view name) {
    while (!cookie_header.empty()) {
        const auto end = cookie_header.find(';');
        const auto pair = trim_header_space(cookie_header.substr(0, end));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            return pair.substr(equals + 1);
        if (end == std::string_view::npos) break;
        cookie_header.remove_prefix(end + 1);
    }
    return {};
}

AccessGuard::Verdict allowed(std::optional<std::string> set_cookie = std::nullopt) {
    AccessGuard::Verdict verdict;
    verdict.allowed = true;
    verdict.set_cookie = std::move(set_cookie);
    return verdict;
}

AccessGuard::Verdict refused(int status, std::string reason) {
    AccessGuard::Verdict verdict;
    verdict.status = status;
    verdict.refusal = std::move(reason);
    return verdict;
}

}  // namespace

// Each byte becomes two lowercase digits, high nibble first, so 32 bytes give 64 characters.
std::string random_hex(std::size_t byte_count) {
    std::vector<unsigned char> bytes(byte_count);
    browser_system::fill_with_random_bytes(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

bool is_loopback_address(std::string_view address) {
    return lowercase(address) == "localhost" || browser_system::is_loopback_literal(address);
}

std::string host_and_port(std::string_view address, std::uint16_t port) {
    // Any colon marks an IPv6 literal: "::1" with port 8080 gives "[::1]:8080".
    const bool ipv6 = address.find(':') != std::string_view::npos;
    std::string result = ipv6 ? "[" + std::string(address) + "]" : std::string(address);
    return result + ":" + std::to_string(port);
}

AccessGuard::AccessGuard(std::string_view bind_address, std::uint16_t port,
                         std::string access_token) {
    // Loopback mode keeps no token, which is what `check` and `accepts_bearer` test. The address
    // is lowercased so it can match the lowercased Host header.
    if (is_loopback_address(bind_address)) {
        allowed_hosts_ = {lowercase(host_and_port(bind_address, port)),
                          host_and_port("localhost", port)};
    } else {
        token_ = access_token.empty() ? random_hex(32) : std::move(access_token);
        // Named for the port: cookies are shared by every port of a host, and another
        // server on this machine must not find one it could take for its own.
        cookie_name_ = "calidra_token_" + std::to_string(port);
    }
}

AccessGuard::Verdict AccessGuard::check(std::string_view host_header,
                                        std::string_view cookie_header,
                                        std::string_view query_token) const {
    // The port has to match as well, so a Host header without it is refused.
    if (token_.empty()) {
        if (std::ranges::find(allowed_hosts_, lowercase(host_header)) != allowed_hosts_.end())
            return allowed();
        return refused(403, "This address is not served here");
    }
    // A token in the query sets the cookie again. HttpOnly keeps the cookie from page scripts.
    if (same_token(query_token, token_)) {
        return allowed(cookie_name_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
    }
    if (same_token(cookie_value(cookie_header, cookie_name_), token_)) return allowed();
    return refused(401, "Open the address with the access token printed at start");
}

bool AccessGuard::accepts_bearer(std::string_view authorization_header) const {
    constexpr std::string_view kScheme = "bearer ";
    // With no token, or a header too short to hold the scheme, the answer is always no.
    if (token_.empty() || authorization_header.size() < kScheme.size()) return false;
    // The scheme's name is case-insensitive.
    if (lowercase(authorization_header.substr(0, kScheme.size())) != kScheme) return false;
    return same_token(trim_header_space(authorization_header.substr(kScheme.size())), token_);
}

}  // namespace calidra::platform
