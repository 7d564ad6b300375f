#include "platform/browser/browser_shell.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/browser/access_guard.hpp"
#include "platform/browser/command_call.hpp"
#include "platform/browser/page_script.hpp"
#include "platform/browser/system_calls.hpp"

namespace calidra::platform {
namespace {

using httplib::Request;
using httplib::Response;

void send_api_error(Response& response, int status, std::string_view message) {
    response.status = status;
    response.set_content(nlohmann::json{{"error", message}}.dump(), "application/json");
}

// A classic script at the top of <head> runs before any script the page brings, module
// scripts included, which is what the bridge object needs.
std::string index_with_bridge(std::string_view index_html) {
    std::string html(index_html);
    const std::string tag = "<script>\n" + bridge_script(PageTransport::http) + "</script>\n";
    std::string lowered(html.size(), '\0');
    std::transform(html.begin(), html.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto head = lowered.find("<head");
    const auto head_end = head == std::string::npos ? head : lowered.find('>', head);
    html.insert(head_end == std::string::npos ? 0 : head_end + 1, "\n" + tag);
    return html;
}

// An event as one Server-Sent Events message: a line break inside the data would end the
// field early, so each line gets a "data:" field of its own, as the format requires.
void append_sse_message(std::string& out, std::string_view data) {
    while (true) {
        const auto line_end = data.find('\n');
        out += "data: ";
        out += data.substr(0, line_end);
        out += '\n';
        if (line_end == std::string_view::npos) break;
        data.remove_prefix(line_end + 1);
    }
    out += '\n';
}

// Instead of the library's default options, which would let a second server bind the same
// port silently instead of failing (SO_REUSEPORT here, SO_REUSEADDR on Windows).
void prepare_listening_socket(socket_t socket) {
    browser_system::prepare_listening_socket(static_cast<NativeSocket>(socket));
}

}  // namespace

struct BrowserShell::Server {
    Server(FileTable files, CommandHandler commands, const BrowserSettings& settings,
           BrowserShellLimits limits)
        : files(files),
          commands(std::move(commands)),
          settings(settings),
          limits(limits),
          streams(limits.streams) {}

    FileTable files;
    CommandHandler commands;
    BrowserSettings settings;
    BrowserShellLimits limits;
    EventStreams streams;
    std::string index_html;
    std::uint16_t port = 0;
    std::unique_ptr<AccessGuard> guard;
    httplib::Server http;

    void serve_page(const Request& request, Response& response) const;
    void invoke(const Request& request, Response& response) const;
    void open_event_stream(Response& response);
    httplib::Server::HandlerResponse check_access(const Request& request, Response& response) const;
    void configure();
};

void BrowserShell::Server::configure() {
    const auto threads = limits.request_threads + limits.streams.max_streams;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_socket_options(prepare_listening_socket);
    http.set_payload_max_length(limits.max_request_body);
    http.set_write_timeout(limits.write_timeout);
    http.set_pre_routing_handler([this](const Request& request, Response& response) {
        return check_access(request, response);
    });
    http.Post(R"(/api/invoke/([^/]+))",
              [this](const Request& request, Response& response) { invoke(request, response); });
    http.Get("/api/events",
             [this](const Request&, Response& response) { open_event_stream(response); });
    http.Get("/api/.*", [](const Request&, Response& response) {
        send_api_error(response, 404, "No such interface");
    });
    if (settings.metrics) {
        http.Get("/metrics", [this](const Request&, Response& response) {
            response.set_content(settings.metrics(), "text/plain; version=0.0.4; charset=utf-8");
        });
    }
    http.Get(".*",
             [this](const Request& request, Response& response) { serve_page(request, response); });
}

httplib::Server::HandlerResponse BrowserShell::Server::check_access(const Request& request,
                                                                    Response& response) const {
    // A Prometheus server keeps no cookies: with the access token it sends it as a bearer
    // token, which only /metrics takes.
    if (request.path == "/metrics" &&
        guard->accepts_bearer(request.get_header_value("Authorization"))) {
        return httplib::Server::HandlerResponse::Unhandled;
    }
    const auto verdict =
        guard->check(request.get_header_value("Host"), request.get_header_value("Cookie"),
                     request.get_param_value("token"));
    if (verdict.set_cookie) response.set_header("Set-Cookie", *verdict.set_cookie);
    if (verdict.allowed) return httplib::Server::HandlerResponse::Unhandled;
    response.status = verdict.status;
    response.set_content(verdict.refusal + "\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
}

void BrowserShell::Server::serve_page(const Request& request, Response& response) const {
    const auto page = resolve_page_request(files, request.path);
    if (!page) {
        response.status = 404;
        response.set_content("Not found: " + request.path + "\n", "text/plain; charset=utf-8");
        return;
    }
    const std::string mime(page->mime_type);
    if (page->file->path == "index.html") {
        response.set_header("Cache-Control", "no-cache");
        response.set_content(index_html, mime);
        return;
    }
    const auto bytes = page->file->bytes;
    response.set_content_provider(
        bytes.size(), mime,
        [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(reinterpret_cast<const char*>(bytes.data()) + offset, length);
        });
}

void BrowserShell::Server::invoke(const Request& request, Response& response) const {
    const auto call = call_command(commands, request.matches[1].str(), request.body);
    switch (call.outcome) {
        case CommandCall::Outcome::answered:
            return response.set_content(call.text, "application/json");
        case CommandCall::Outcome::bad_arguments:
            return send_api_error(response, 400, call.text);
        case CommandCall::Outcome::unknown_command:
            return send_api_error(response, 404, call.text);
        case CommandCall::Outcome::failed:
            return send_api_error(response, 500, call.text);
    }
}

void BrowserShell::Server::open_event_stream(Response& response) {
    auto stream = streams.open();
    if (!stream) return send_api_error(response, 503, "Too many event streams are open");
    response.set_header("Cache-Control", "no-cache");
    response.set_chunked_content_provider(
        "text/event-stream",
        [stream, heartbeat = limits.heartbeat_interval](std::size_t, httplib::DataSink& sink) {
            const auto events = stream->next(heartbeat);
            if (!events) return false;
            std::string chunk;
            if (events->empty()) chunk = ": heartbeat\n\n";
            for (const auto& event : *events)
                append_sse_message(chunk, *event);
            return sink.write(chunk.data(), chunk.size());
        });
}

ShellStart<BrowserShell> BrowserShell::start(FileTable files, CommandHandler commands,
                                             const BrowserSettings& settings,
                                             BrowserShellLimits limits) {
    auto server = std::make_unique<Server>(files, std::move(commands), settings, limits);
    const auto* index = find_embedded_file(files, "index.html");
    if (!index) return {nullptr, "the built-in user interface has no index.html"};
    server->index_html = index_with_bridge(as_text(*index));
    server->configure();

    const auto& address = settings.bind_address;
    browser_system::clear_socket_error();
    const int port = settings.port == 0
                         ? server->http.bind_to_any_port(address)
                         : (server->http.bind_to_port(address, settings.port) ? settings.port : -1);
    if (port <= 0) {
        const auto failure = browser_system::last_listen_failure();
        const auto where = host_and_port(address, settings.port);
        if (failure.address_in_use) return {nullptr, where + " is already in use"};
        return {nullptr, "cannot listen on " + where +
                             (failure.reason.empty() ? "" : ": " + failure.reason)};
    }
    server->port = static_cast<std::uint16_t>(port);
    try {
        server->guard = std::make_unique<AccessGuard>(address, server->port, settings.access_token);
    } catch (const std::exception& error) {
        return {nullptr, error.what()};
    }
    return {std::unique_ptr<BrowserShell>(new BrowserShell(std::move(server))), {}};
}

BrowserShell::BrowserShell(std::unique_ptr<Server> server) : server_(std::move(server)) {}

BrowserShell::~BrowserShell() {
    stop();
}

void BrowserShell::emit(std::string_view event, std::string payload_json) {
    server_->streams.publish(event_envelope(event, payload_json));
}

void BrowserShell::run() {
    server_->http.listen_after_bind();
}

std::optional<std::string> BrowserShell::page_address() const {
    std::string address =
        "http://" + host_and_port(server_->settings.bind_address, server_->port) + "/";
    const auto& token = server_->guard->token();
    // A token the user gave is theirs already and stays out of the output and its logs.
    if (!token.empty() && server_->settings.access_token.empty()) address += "?token=" + token;
    return address;
}

void BrowserShell::stop() {
    server_->streams.close();
    server_->http.stop();
}

std::uint16_t BrowserShell::port() const {
    return server_->port;
}

std::size_t BrowserShell::open_pages() const {
    return server_->streams.open_count();
}

}  // namespace calidra::platform
