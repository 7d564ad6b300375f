#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/loopback_sockets.hpp"

// The browser shell's few calls into the operating system; each platform layer implements
// them.
namespace calidra::platform::browser_system {

// Whether `address` is an IPv4 or IPv6 literal of the loopback interface.
bool is_loopback_literal(std::string_view address);

// Fills `bytes` from the system's cryptographic random source; throws std::runtime_error
// when the system gives none.
void fill_with_random_bytes(std::span<unsigned char> bytes);

// Prepares the listening socket before it is bound: a restarted shell must get its port
// back at once, while a second shell on the same port must fail to bind.
void prepare_listening_socket(NativeSocket socket);

// Why the last failed bind or listen failed.
struct ListenFailure {
    bool address_in_use = false;
    // The system's description; empty when it gave no reason.
    std::string reason;
};

// Forgets the last socket error, so that `last_listen_failure` reports only a new one.
void clear_socket_error();
ListenFailure last_listen_failure();

// The system the page runs on, as the page's bridge object names it ("linux", "windows"),
// so the page can speak of what really happens there.
std::string_view platform_name();

}  // namespace calidra::platform::browser_system
