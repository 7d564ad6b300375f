#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/loopback_addressing.hpp"
#include "platform/loopback_sockets.hpp"
#include "platform/native_socket.hpp"

namespace calidra::platform {
namespace {

int fd(NativeSocket handle) {
    return static_cast<int>(handle);
}

void set_descriptor_blocking(NativeSocket handle, bool blocking) {
    const int flags = fcntl(fd(handle), F_GETFL);
    if (flags < 0) throw_last_socket_error();
    const int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    if (fcntl(fd(handle), F_SETFL, wanted) < 0) throw_last_socket_error();
}

}  // namespace

void throw_last_socket_error() {
    throw std::system_error(errno, std::system_category());
}

void close_native_socket(NativeSocket handle) noexcept {
    if (handle != kNoSocket) ::close(fd(handle));
}

TcpStream TcpStream::connect_loopback(std::uint16_t port) {
    TcpStream stream(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (stream.handle_ < 0) throw_last_socket_error();
    const auto address = loopback_address(port);
    int result = 0;
    do {
        result = ::connect(fd(stream.handle_), reinterpret_cast<const sockaddr*>(&address),
                           sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) throw_last_socket_error();
    return stream;
}

void TcpStream::set_blocking(bool blocking) {
    set_descriptor_blocking(handle_, blocking);
}

TcpStream TcpStream::duplicate() const {
    const int copy = fcntl(fd(handle_), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) throw_last_socket_error();
    return TcpStream(copy);
}

std::size_t TcpStream::read_some(std::span<char> buffer) {
    while (true) {
        const ssize_t count = ::recv(fd(handle_), buffer.data(), buffer.size(), 0);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) throw_last_socket_error();
    }
}

void TcpStream::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::send(fd(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw_last_socket_error();
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

void TcpStream::shutdown_both() noexcept {
    if (handle_ != kNoSocket) ::shutdown(fd(handle_), SHUT_RDWR);
}

LoopbackListener::LoopbackListener() {
    handle_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle_ < 0) throw_last_socket_error();
    const auto address = loopback_address(0);
    if (bind(fd(handle_), reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ||
        listen(fd(handle_), SOMAXCONN) < 0) {
        const int error = errno;
        close_native_socket(handle_);
        throw std::system_error(error, std::system_category());
    }
}

void LoopbackListener::set_blocking(bool blocking) {
    set_descriptor_blocking(handle_, blocking);
}

std::optional<TcpStream> LoopbackListener::accept() {
    while (true) {
        const int connection = ::accept4(fd(handle_), nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) return TcpStream(connection);
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
        if (errno != EINTR) throw_last_socket_error();
    }
}

void LoopbackListener::wait_for_connection(std::chrono::milliseconds timeout) {
    pollfd pending{fd(handle_), POLLIN, 0};
    ::poll(&pending, 1, static_cast<int>(timeout.count()));
}

}  // namespace calidra::platform
