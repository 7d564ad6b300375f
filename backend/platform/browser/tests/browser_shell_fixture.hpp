#pragma once

// What the browser shell's test suites share: a shell serving the scenario page on a
// thread, and clients that read its event streams or talk to it on bare sockets.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <nlohmann/json.hpp>

#include "platform/browser/browser_shell.hpp"
#include "platform/browser/tests/scenario_harness.hpp"

namespace calidra::platform {

FileTable scenario_page_files();

namespace testing {

using namespace std::chrono_literals;
using nlohmann::json;

// An event stream read through the HTTP client on a thread of its own.
class EventReader {
  public:
    EventReader(std::uint16_t port, httplib::Headers headers = {}) {
        thread_ = std::thread([this, port, headers] {
            httplib::Client client("127.0.0.1", port);
            client.Get("/api/events", headers, [this](const char* data, std::size_t size) {
                std::lock_guard lock(mutex_);
                // Large events come in many pieces: look for the blank line only where the
                // new piece could complete it.
                const auto searched = buffer_.empty() ? 0 : buffer_.size() - 1;
                buffer_.append(data, size);
                for (auto end = buffer_.find("\n\n", searched); end != std::string::npos;
                     end = buffer_.find("\n\n")) {
                    const auto message = buffer_.substr(0, end);
                    buffer_.erase(0, end + 2);
                    if (message.starts_with("data: "))
                        events_.push_back(json::parse(message.substr(6)));
                    if (message.starts_with(":")) ++heartbeats_;
                }
                changed_.notify_all();
                return !stopping_;
            });
        });
    }

    ~EventReader() {
        stopping_ = true;
        thread_.join();
    }

    // The envelopes received so far, once there are at least `count` (or the time is up).
    std::vector<json> wait_for(std::size_t count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
        return events_;
    }

    // How many envelopes have arrived, once there are at least `count` (or the time is up).
    std::size_t wait_for_count(std::size_t count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
        return events_.size();
    }

    bool wait_for_heartbeat(std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return heartbeats_ > 0; });
    }

  private:
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string buffer_;
    std::vector<json> events_;
    int heartbeats_ = 0;
};

// A client on a bare socket, which can stop reading to stall the server.
class RawClient {
  public:
    RawClient(std::uint16_t port, const std::string& request, int receive_buffer = 0) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer > 0)
            setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof(receive_buffer));
        timeval timeout{10, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (connected_ && !request.empty()) connected_ = send_more(request);
    }
    ~RawClient() { ::close(socket_); }

    bool connected() const { return connected_; }

    // False once the server has closed the connection (or reset it).
    bool send_more(std::string_view bytes) {
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Everything up to the end of the connection; false when it stayed open (time out).
    bool read_to_end(std::string& received) {
        char chunk[65536];
        while (true) {
            const auto size = ::recv(socket_, chunk, sizeof(chunk), 0);
            if (size == 0) return true;
            if (size < 0) return false;
            received.append(chunk, static_cast<std::size_t>(size));
        }
    }

    std::string read_some() {
        char chunk[4096];
        const auto size = ::recv(socket_, chunk, sizeof(chunk), 0);
        return size > 0 ? std::string(chunk, static_cast<std::size_t>(size)) : std::string();
    }

  private:
    int socket_ = -1;
    bool connected_ = false;
};

inline std::string event_stream_request(std::uint16_t port) {
    return "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

class BrowserShellTest : public ::testing::Test {
  protected:
    void TearDown() override { stop(); }

    void start(BrowserSettings settings = {}, BrowserShellLimits limits = fast_limits(),
               CommandHandler commands = {}) {
        if (!commands) commands = harness_.commands(shell_pointer_);
        auto started = BrowserShell::start(scenario_page_files(), commands, settings, limits);
        ASSERT_TRUE(started.shell) << started.error;
        shell_ = std::move(started.shell);
        shell_pointer_ = shell_.get();
        served_ = std::async(std::launch::async, [this] { shell_->run(); });
    }

    // `stop` only reaches a server that has begun serving, which the thread may not have yet.
    void stop() {
        if (!shell_) return;
        do {
            shell_->stop();
        } while (served_.wait_for(10ms) != std::future_status::ready);
        shell_.reset();
    }

    static BrowserShellLimits fast_limits() {
        BrowserShellLimits limits;
        limits.heartbeat_interval = 100ms;
        limits.connections.write_timeout = 2s;
        return limits;
    }

    httplib::Client client() const { return httplib::Client("127.0.0.1", shell_->port()); }

    testing::ScenarioHarness harness_;
    Shell* shell_pointer_ = nullptr;
    std::unique_ptr<BrowserShell> shell_;
    std::future<void> served_;
};

}  // namespace testing
}  // namespace calidra::platform
