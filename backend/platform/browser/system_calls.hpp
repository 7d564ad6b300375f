#pragma once

#include <chrono>
#include <cstddef>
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

// Gives a listening socket the system's largest backlog of connections not yet accepted.
void widen_listen_backlog(NativeSocket socket);

// Why the last failed bind or listen failed.
struct ListenFailure {
    bool address_in_use = false;
    // The system's description; empty when it gave no reason.
    std::string reason;
};

// Forgets the last socket error, so that `last_listen_failure` reports only a new one.
void clear_socket_error();
ListenFailure last_listen_failure();

// One client's connection, which the server's own thread for it reads and writes.

// Sends each write at once. A response goes out in a few writes (its head, then its body);
// with Nagle's algorithm the second waits for the acknowledgement of the first, which the
// client delays by some 40 ms, so every request after the first on a kept-alive connection
// would take that long.
void send_without_delay(NativeSocket socket);

enum class SocketWait { readable, writable };
enum class SocketState { ready, timed_out, gone };

// Waits up to `timeout` until `socket` can be read (data or its end has come) or written;
// a socket that can be written but whose peer has closed or reset it is gone.
SocketState wait_for_socket(NativeSocket socket, SocketWait wait,
                            std::chrono::milliseconds timeout);

// What one receive or send moved: 0 at the end of the stream, negative on failure. Sending
// to a peer that has gone fails instead of raising a signal.
std::ptrdiff_t receive_some(NativeSocket socket, std::span<char> buffer);
std::ptrdiff_t send_some(NativeSocket socket, std::span<const char> bytes);

// Ends both directions, which wakes the thread waiting on the socket, or only sending; the
// handle stays open for its owner to close.
void shut_down_socket(NativeSocket socket, bool sending_only = false);

struct SocketAddress {
    std::string ip;
    int port = 0;
};
// The far or the near end of a connected socket; empty when the system cannot say.
SocketAddress socket_address(NativeSocket socket, bool far_end);

// The system the page runs on, as the page's bridge object names it ("linux", "windows"),
// so the page can speak of what really happens there.
std::string_view platform_name();

}  // namespace calidra::platform::browser_system
