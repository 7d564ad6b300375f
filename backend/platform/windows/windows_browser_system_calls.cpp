#include <winsock2.h>
#include <bcrypt.h>
#include <ws2tcpip.h>

#include <stdexcept>
#include <system_error>

#include "platform/browser/system_calls.hpp"

namespace calidra::platform::browser_system {

bool is_loopback_literal(std::string_view address) {
    const std::string text(address);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

void fill_with_random_bytes(std::span<unsigned char> bytes) {
    if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        throw std::runtime_error("the system gave no random bytes for the access token");
    }
}

// No option at all: SO_REUSEADDR would let a second server take the port over here, and a
// plain bind already succeeds past the TIME_WAIT of the last run's connections, which
// SO_EXCLUSIVEADDRUSE would not.
void prepare_listening_socket(NativeSocket /*socket*/) {}

void clear_socket_error() {
    WSASetLastError(0);
}

ListenFailure last_listen_failure() {
    const int error = WSAGetLastError();
    return {error == WSAEADDRINUSE || error == WSAEACCES,
            error != 0 ? std::system_category().message(error) : ""};
}

std::string_view platform_name() {
    return "windows";
}

}  // namespace calidra::platform::browser_system
