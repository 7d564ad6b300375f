#pragma once

#include <httplib.h>

#include <list>
#include <mutex>

#include "platform/browser/connection_limits.hpp"

namespace calidra::platform {

// cpp-httplib's server with every connection bounded, which the library alone does not
// do: it applies its body limit only to bodies with a Content-Length, gives a request's
// head no deadline and serves connections from a fixed pool fed by an unbounded queue.
// Here each connection has a thread of its own and is read through a stream that enforces
// the limits above; bodies in a Content-Encoding are refused (415), and responses are
// never compressed. A connection is closed after any error response.
class BoundedHttpServer : private httplib::Server {
  public:
    using httplib::Server::Handler;
    using httplib::Server::HandlerResponse;
    using httplib::Server::HandlerWithResponse;

    explicit BoundedHttpServer(ConnectionLimits limits);
    ~BoundedHttpServer() override;
    BoundedHttpServer(const BoundedHttpServer&) = delete;
    BoundedHttpServer& operator=(const BoundedHttpServer&) = delete;

    // As the library's, with a listen backlog for bursts of connections: the library's own
    // (5) let a burst of a few connections drop the next ones' handshakes for a second.
    bool bind_to_port(const std::string& host, int port);
    int bind_to_any_port(const std::string& host);
    using httplib::Server::Get;
    using httplib::Server::listen_after_bind;
    using httplib::Server::Post;
    using httplib::Server::set_socket_options;

    // Decides on a request once its head has arrived, before its body is read; Handled
    // means `check` made the response.
    void set_request_check(HandlerWithResponse check);
    // Adds headers to every response, the refusals and the library's own included.
    void set_response_headers(Handler add);

    // Stops listening and ends every connection; callable from any thread.
    void stop();
    std::size_t open_connections() const;

  private:
    class Connection;
    class ConnectionThreads;

    bool process_and_close_socket(socket_t sock) override;
    bool admit(Connection& connection);
    void withdraw(Connection& connection);
    bool serve(Connection& connection);

    // The connection whose request this thread is handling: the library calls its handlers
    // on the connection's own thread, with the request only.
    static thread_local Connection* serving;

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::list<Connection*> connections_;
    bool stopping_ = false;
    HandlerWithResponse request_check_;
    Handler response_headers_;
};

}  // namespace calidra::platform
