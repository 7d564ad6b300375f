#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// TCP on the loopback interface, as far as the sensor bridge's connection needs it. Calls
// that fail throw std::system_error whose code's message is the system's description.
// Every handle is created close-on-exec, so a launched program inherits none of them.
namespace calidra::platform {

// Wide enough for a descriptor here and a SOCKET handle on Windows.
using NativeSocket = std::intptr_t;
inline constexpr NativeSocket kNoSocket = -1;

struct Ipv4Endpoint {
    std::uint32_t address = 0;  // host byte order: 127.0.0.1 is 0x7F000001
    std::uint16_t port = 0;

    // "127.0.0.1:50123"
    std::string text() const {
        return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
               std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF) + ':' +
               std::to_string(port);
    }

    bool operator==(const Ipv4Endpoint&) const = default;
};

// One connected TCP stream; closes its handle when destroyed. A default-constructed stream
// has no handle: writes to it fail and shutting it down does nothing.
class TcpStream {
  public:
    TcpStream() = default;
    explicit TcpStream(NativeSocket handle) : handle_(handle) {}
    TcpStream(TcpStream&& other) noexcept;
    TcpStream& operator=(TcpStream&& other) noexcept;
    ~TcpStream();

    // A client connection to 127.0.0.1:{port}.
    static TcpStream connect_loopback(std::uint16_t port);

    void set_blocking(bool blocking);
    // A second handle to the same connection, for a second owner.
    TcpStream duplicate() const;
    // Bytes read into `buffer`; 0 at the end of the stream. Interrupted reads are retried.
    std::size_t read_some(std::span<char> buffer);
    // Interrupted writes are retried; a peer that has gone raises an error, never a signal.
    void write_all(std::string_view bytes);
    // Ends both directions; a blocked read on any handle of the connection returns.
    // Failures are ignored: the connection is going away either way.
    void shutdown_both() noexcept;

    Ipv4Endpoint local_endpoint() const;
    Ipv4Endpoint peer_endpoint() const;

  private:
    NativeSocket handle_ = kNoSocket;
};

// Both ends of a connection as this side sees them.
struct ConnectionEnds {
    Ipv4Endpoint local;
    Ipv4Endpoint peer;
};

// Nothing once the connection has gone: a peer check has no one to name then.
std::optional<ConnectionEnds> connection_ends(const TcpStream& connection);

// A listener on 127.0.0.1 with a port the system chooses; closed when destroyed.
class LoopbackListener {
  public:
    LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener();

    std::uint16_t port() const;
    void set_blocking(bool blocking);
    // The next pending connection; nothing when a non-blocking listener has none.
    std::optional<TcpStream> accept();
    // Returns when a connection is pending or the timeout has passed, whichever is first.
    void wait_for_connection(std::chrono::milliseconds timeout);

  private:
    NativeSocket handle_ = kNoSocket;
};

}  // namespace calidra::platform
