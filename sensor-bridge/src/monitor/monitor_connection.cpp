#include "monitor/monitor_connection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "sysfs/kernel_file.hpp"

namespace calidra::sensor_bridge {
namespace {

// The monitor only ever sends "quit"; a longer line without an end is not a command.
constexpr std::size_t kLongestCommandLine = 4096;

}  // namespace

std::optional<MonitorConnection> MonitorConnection::connect(std::uint16_t port,
                                                            std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot create a socket: ") + std::strerror(errno);
        return std::nullopt;
    }
    MonitorConnection connection(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int result = 0;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        error = "cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return connection;
}

MonitorConnection::MonitorConnection(MonitorConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pending_input_(std::move(other.pending_input_)) {}

MonitorConnection::~MonitorConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool MonitorConnection::send(std::string_view text) {
    while (!text.empty()) {
        const ssize_t sent = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

MonitorConnection::Event MonitorConnection::wait_until(SteadyTime deadline) {
    while (true) {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) return Event::deadline_reached;
        pollfd watched{fd_, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(remaining.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Event::closed;
        if (ready == 0) continue;

        std::array<char, 512> buffer{};
        const ssize_t received = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (received < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (received <= 0) return Event::closed;
        pending_input_.append(buffer.data(), static_cast<std::size_t>(received));
        if (take_quit_line()) return Event::quit_received;
    }
}

bool MonitorConnection::take_quit_line() {
    std::size_t line_end = 0;
    while ((line_end = pending_input_.find('\n')) != std::string::npos) {
        const bool quit =
            trim_whitespace(std::string_view(pending_input_).substr(0, line_end)) == "quit";
        pending_input_.erase(0, line_end + 1);
        if (quit) return true;
    }
    if (pending_input_.size() > kLongestCommandLine) pending_input_.clear();
    return false;
}

}  // namespace calidra::sensor_bridge
