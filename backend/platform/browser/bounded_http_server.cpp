#include "platform/browser/bounded_http_server.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/browser/header_text.hpp"
#include "platform/browser/system_calls.hpp"
#include "platform/native_socket.hpp"

namespace calidra::platform {
namespace {

using Clock = std::chrono::steady_clock;
using browser_system::SocketState;
using browser_system::SocketWait;
using std::chrono::milliseconds;

// Waits on a socket are cut into slices this long, so that a connection that another
// thread ended notices it even where ending a socket does not wake its waiter.
constexpr milliseconds kWakeInterval{1000};
// After an error response, what the client still sends is read and dropped for this long,
// so that closing does not reset the connection before the client has read the response.
constexpr milliseconds kLingerTime{1000};

std::string_view reason_phrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 413:
            return "Request body too large";
        case 415:
            return "Request bodies in a content encoding are not accepted";
        case 431:
            return "Request head too large";
        case 501:
            return "Transfer encoding not supported";
        default:
            return "Request refused";
    }
}

bool expects_body(std::string_view method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

}  // namespace

// One client's connection and the stream the library reads it through. Only the
// connection's own thread reads and writes; the server's other threads only end it.
class BoundedHttpServer::Connection final : public httplib::Stream {
  public:
    Connection(NativeSocket socket, const ConnectionLimits& limits)
        : socket_(socket), limits_(limits) {}

    // Any thread: wakes the connection's thread, which then closes it.
    void end() {
        ended_ = true;
        browser_system::shut_down_socket(socket_);
    }
    bool ended() const { return ended_; }

    // Which idle connection goes first when one more needs a place: one that has never
    // had a request answered (as a client that only holds connections open) before one
    // that has, a browser's kept-alive connection; among them the one that has waited
    // longest. Nothing while it answers a request.
    std::optional<std::pair<bool, Clock::rep>> eviction_order() const {
        const auto since = waiting_since_.load();
        if (since == kNotWaiting) return std::nullopt;
        return std::pair(answered_.load(), since);
    }

    void await_request() {
        waiting_since_ = Clock::now().time_since_epoch().count();
        deadline_ = Clock::now() + limits_.request_timeout;
        request_started_ = false;
        reading_body_ = false;
        allowance_ = limits_.max_request_head;
        refusal_ = 0;
    }

    // The head is in: what follows is the body, which may already be refused.
    void head_received(httplib::Request& request) {
        reading_body_ = true;
        allowance_ = limits_.max_request_body;
        refusal_ = body_refusal(request);
        // A request without a length or chunks has no body (RFC 9112, 6.3); the library
        // would read one until the connection ends.
        if (expects_body(request.method) && !request.has_header("Content-Length") &&
            !request.has_header("Transfer-Encoding"))
            request.set_header("Content-Length", "0");
        // Compressing costs more than it saves on loopback and on a local network: a
        // 57 KB reply took 316 ms of processor time with Brotli.
        request.headers.erase("Accept-Encoding");
    }

    // The status that refuses the current request, or 0.
    int refusal() const { return refusal_; }
    bool close_after_response = false;

    // Reads what the client still sends, for a while, so that the close that follows does
    // not discard the response the client has not read yet. Meanwhile the connection is as
    // good as idle, and the first to go when another one needs its place.
    void linger() {
        waiting_since_ = Clock::now().time_since_epoch().count();
        browser_system::shut_down_socket(socket_, true);
        const auto until = Clock::now() + kLingerTime;
        std::array<char, 4096> drain{};
        while (!ended_ && Clock::now() < until) {
            const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            if (browser_system::wait_for_socket(socket_, SocketWait::readable,
                                                std::max(left, milliseconds(1))) !=
                SocketState::ready)
                break;
            if (browser_system::receive_some(socket_, drain) <= 0) break;
        }
    }

    bool is_readable() const override {
        return buffer_start_ < buffer_end_ ||
               browser_system::wait_for_socket(socket_, SocketWait::readable, milliseconds(0)) ==
                   SocketState::ready;
    }

    bool is_writable() const override { return wait(SocketWait::writable, write_deadline()); }

    ssize_t read(char* destination, size_t size) override {
        if (allowance_ == 0) {
            refusal_ = reading_body_ ? 413 : 431;
            return -1;
        }
        if (buffer_start_ == buffer_end_) {
            if (!wait(SocketWait::readable, deadline_)) return -1;
            const auto received = browser_system::receive_some(socket_, buffer_);
            if (received <= 0) return received;
            buffer_start_ = 0;
            buffer_end_ = static_cast<std::size_t>(received);
            if (!request_started_) {
                request_started_ = true;
                deadline_ = Clock::now() + limits_.request_timeout;
            }
        }
        const auto taken = std::min({size, allowance_, buffer_end_ - buffer_start_});
        std::memcpy(destination, buffer_.data() + buffer_start_, taken);
        buffer_start_ += taken;
        allowance_ -= taken;
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char* source, size_t size) override {
        waiting_since_ = kNotWaiting;
        answered_ = true;
        if (!wait(SocketWait::writable, write_deadline())) return -1;
        const auto sent = browser_system::send_some(socket_, {source, size});
        return sent < 0 ? -1 : static_cast<ssize_t>(sent);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        auto address = browser_system::socket_address(socket_, true);
        ip = std::move(address.ip);
        port = address.port;
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        auto address = browser_system::socket_address(socket_, false);
        ip = std::move(address.ip);
        port = address.port;
    }

    socket_t socket() const override { return static_cast<socket_t>(socket_); }

  private:
    static constexpr Clock::rep kNotWaiting = 0;

    Clock::time_point write_deadline() const { return Clock::now() + limits_.write_timeout; }

    bool wait(SocketWait what, Clock::time_point deadline) const {
        while (!ended_) {
            const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
            if (left <= milliseconds(0)) return false;
            switch (browser_system::wait_for_socket(socket_, what, std::min(left, kWakeInterval))) {
                case SocketState::ready:
                    return !ended_;
                case SocketState::gone:
                    return false;
                case SocketState::timed_out:
                    break;
            }
        }
        return false;
    }

    int body_refusal(const httplib::Request& request) const {
        const auto encoding = lowercase(request.get_header_value("Content-Encoding"));
        if (!encoding.empty() && encoding != "identity") return 415;
        if (request.get_header_value_count("Content-Length") > 1) return 400;
        if (request.has_header("Transfer-Encoding")) {
            if (lowercase(request.get_header_value("Transfer-Encoding")) != "chunked") return 501;
            if (request.has_header("Content-Length")) return 400;
        }
        if (request.has_header("Content-Length")) {
            const auto text = request.get_header_value("Content-Length");
            std::size_t length = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), length);
            if (error == std::errc::result_out_of_range) return 413;
            if (error != std::errc() || end != text.data() + text.size()) return 400;
            if (length > limits_.max_request_body) return 413;
        }
        return 0;
    }

    const NativeSocket socket_;
    const ConnectionLimits& limits_;
    std::atomic<bool> ended_{false};
    std::atomic<Clock::rep> waiting_since_{kNotWaiting};
    std::atomic<bool> answered_{false};
    Clock::time_point deadline_;
    bool request_started_ = false;
    bool reading_body_ = false;
    std::size_t allowance_ = 0;
    int refusal_ = 0;
    std::array<char, 4096> buffer_{};
    std::size_t buffer_start_ = 0;
    std::size_t buffer_end_ = 0;
};

// A thread for each connection, instead of the library's fixed pool whose queue lets
// slow clients hold every thread while the others wait unanswered. The connection limit
// bounds the number of threads.
class BoundedHttpServer::ConnectionThreads final : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> serve) override {
        {
            std::lock_guard lock(mutex_);
            ++running_;
        }
        const auto task = std::make_shared<std::function<void()>>(std::move(serve));
        try {
            std::thread([this, task] { run(*task); }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: served here, which at least closes the connection.
            run(*task);
        }
    }

    void shutdown() override {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return running_ == 0; });
    }

  private:
    void run(std::function<void()>& serve) {
        serve();
        serve = nullptr;
        std::lock_guard lock(mutex_);
        if (--running_ == 0) finished_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable finished_;
    std::size_t running_ = 0;
};

thread_local BoundedHttpServer::Connection* BoundedHttpServer::serving = nullptr;

BoundedHttpServer::BoundedHttpServer(ConnectionLimits limits) : limits_(limits) {
    new_task_queue = [] { return new ConnectionThreads; };
    const auto whole_seconds = [](milliseconds duration) {
        return static_cast<time_t>(std::chrono::ceil<std::chrono::seconds>(duration).count());
    };
    // Only what the library writes into its Keep-Alive header; the connection enforces them.
    set_keep_alive_timeout(whole_seconds(limits_.request_timeout));
    set_keep_alive_max_count(limits_.requests_per_connection);
    set_payload_max_length(limits_.max_request_body);

    httplib::Server::set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            if (const int status = serving ? serving->refusal() : 0) {
                response.status = status;
                response.set_content(std::string(reason_phrase(status)) + "\n",
                                     "text/plain; charset=utf-8");
                return HandlerResponse::Handled;
            }
            return request_check_ ? request_check_(request, response) : HandlerResponse::Unhandled;
        });
    // The library answers a body that broke a limit on the way with 400.
    httplib::Server::set_error_handler(
        HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            if (serving && serving->refusal() != 0) response.status = serving->refusal();
            if (!response.body.empty()) return HandlerResponse::Unhandled;
            response.set_content(std::string(reason_phrase(response.status)) + "\n",
                                 "text/plain; charset=utf-8");
            return HandlerResponse::Handled;
        }));
    httplib::Server::set_post_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            if (response.status >= 400 && serving) {
                serving->close_after_response = true;
                response.headers.erase("Keep-Alive");
                response.headers.erase("Connection");
                response.set_header("Connection", "close");
            }
            if (response_headers_) response_headers_(request, response);
        });
}

BoundedHttpServer::~BoundedHttpServer() = default;

bool BoundedHttpServer::bind_to_port(const std::string& host, int port) {
    if (!httplib::Server::bind_to_port(host, port)) return false;
    browser_system::widen_listen_backlog(static_cast<NativeSocket>(svr_sock_.load()));
    return true;
}

int BoundedHttpServer::bind_to_any_port(const std::string& host) {
    const int port = httplib::Server::bind_to_any_port(host);
    if (port > 0) browser_system::widen_listen_backlog(static_cast<NativeSocket>(svr_sock_.load()));
    return port;
}

void BoundedHttpServer::set_request_check(HandlerWithResponse check) {
    request_check_ = std::move(check);
}

void BoundedHttpServer::set_response_headers(Handler add) {
    response_headers_ = std::move(add);
}

void BoundedHttpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto* connection : connections_)
            connection->end();
    }
    httplib::Server::stop();
}

std::size_t BoundedHttpServer::open_connections() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    const auto socket = static_cast<NativeSocket>(sock);
    browser_system::send_without_delay(socket);
    Connection connection(socket, limits_);
    bool served = false;
    if (admit(connection)) {
        serving = &connection;
        served = serve(connection);
        serving = nullptr;
        if (connection.close_after_response) connection.linger();
        withdraw(connection);
    }
    browser_system::shut_down_socket(socket);
    close_native_socket(socket);
    return served;
}

bool BoundedHttpServer::admit(Connection& connection) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (connections_.size() >= limits_.max_connections) {
        Connection* victim = nullptr;
        std::optional<std::pair<bool, Clock::rep>> victim_order;
        for (auto* open : connections_) {
            const auto order = open->eviction_order();
            if (order && (!victim_order || *order < *victim_order)) {
                victim = open;
                victim_order = order;
            }
        }
        if (!victim) return false;
        // Ended under the lock: its thread cannot close the socket before withdrawing.
        victim->end();
        connections_.remove(victim);
    }
    connections_.push_back(&connection);
    return true;
}

void BoundedHttpServer::withdraw(Connection& connection) {
    std::lock_guard lock(mutex_);
    connections_.remove(&connection);
}

bool BoundedHttpServer::serve(Connection& connection) {
    const auto head_received = [&](httplib::Request& request) {
        connection.head_received(request);
    };
    for (std::size_t count = 1; !connection.ended(); ++count) {
        connection.await_request();
        bool client_closes = false;
        const bool last = count >= limits_.requests_per_connection;
        if (!process_request(connection, last, client_closes, head_received)) return false;
        if (last || client_closes || connection.close_after_response) return true;
    }
    return true;
}

}  // namespace calidra::platform
