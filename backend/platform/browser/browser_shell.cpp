/*
 * Serves the built-in interface over HTTP through a Server that holds the embedded files, the
 * command handler, the event streams, the access guard and the bounded HTTP server. `start` splits
 * index.html around the bridge script's nonce, registers the routes and binds the port. Only after
 * binding does it build the guard, because the guard's cookie name and Host list include the port
 * actually bound. Every request passes `check_request` before routing: first the guard, then
 * either the cross-site check for interface requests or a redirect that strips the token. `run`
 * blocks while serving until `stop` is called.
 */
#include "platform/browser/browser_shell.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <tuple>
#include <utility>

#include "platform/browser/access_guard.hpp"
#include "platform/browser/bounded_http_server.hpp"
#include "platform/browser/command_call.hpp"
#include "platform/browser/cross_site_check.hpp"
#include "platform/browser/page_script.hpp"
#include "platform/browser/system_calls.hpp"

namespace calidra::platform {
namespace {

using httplib::Request;
using httplib::Response;

// Interface errors are sent as JSON {"error": message}, unlike the plain-text refusals of page
// requests.
void send_api_error(Response& response, int status, std::string_view message) {
    response.status = status;
    response.set_content(nlohmann::json{{"error", message}}.dump(), "application/json");
}

// A classic script at the top of <head> runs before any script the page brings, module
// scripts included, which is what the bridge object needs. The page as it goes before and
// after the script's nonce, which each response draws anew.
std::pair<std::string, std::string> index_with_bridge(std::string_view index_html) {
    // The search runs on a lowercased copy of the same length, so "<HEAD>" is found and its
    // offsets still hold in the original text.
    const std::string html(index_html);
    std::string lowered(html.size(), '\0');
    std::transform(html.begin(), html.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto head = lowered.find("<head");
    const auto head_end = head == std::string::npos ? head : lowered.find('>', head);
    // Without a "<head" tag, or without a '>' after it, the script goes at the very start of the
    // page.
    const auto insert_at = head_end == std::string::npos ? 0 : head_end + 1;
    // The first part ends inside the nonce attribute and the second part begins by closing it, so
    // a response is before + nonce + after.
    return {html.substr(0, insert_at) + "\n<script nonce=\"",
            "\">\n" + bridge_script(PageTransport::http) + "</script>\n" + html.substr(insert_at)};
}

// Only the page's own files and the bridge's one inline script run; nothing frames the
// page, and it sends nothing anywhere but to the shell.
std::string content_security_policy(std::string_view script_nonce) {
    // With an empty nonce, as on every response except the page itself, no inline script may run.
    std::string scripts = "script-src 'self'";
    if (!script_nonce.empty()) scripts += " 'nonce-" + std::string(script_nonce) + "'";
    return "default-src 'self'; " + scripts +
           "; style-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
           "frame-ancestors 'none'";
}

void add_security_headers(Response& response) {
    // A policy that `serve_page` already set with the page's nonce is kept; every other response
    // gets the policy without a nonce.
    if (!response.has_header("Content-Security-Policy"))
        response.set_header("Content-Security-Policy", content_security_policy({}));
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    // For browsers that know no frame-ancestors.
    response.set_header("X-Frame-Options", "DENY");
    // Other sites' pages cannot even load a response as an image or a script.
    response.set_header("Cross-Origin-Resource-Policy", "same-origin");
}

// Tells an absent header (nullopt) apart from one sent empty, which `get_header_value` alone
// cannot do.
std::optional<std::string> header(const Request& request, const char* name) {
    if (!request.has_header(name)) return std::nullopt;
    return request.get_header_value(name);
}

RequestSource request_source(const Request& request) {
    // Host is plain text, empty when absent; the other fields stay optional so the cross-site
    // check can see which headers were missing.
    return {.method = request.method,
            .host = request.get_header_value("Host"),
            .origin = header(request, "Origin"),
            .fetch_site = header(request, "Sec-Fetch-Site"),
            .content_type = header(request, "Content-Type")};
}

// The request's own address without its `token` parameter. Only a path on this server:
// "//elsewhere" would send the browser to another host.
std::string address_without_token(std::string_view target) {
    const auto question = target.find('?');
    auto path = target.substr(0, question);
    // Strips every leading slash and then adds back one: "//other/x?token=a&b=1" becomes
    // "/other/x?b=1".
    while (path.starts_with('/'))
        path.remove_prefix(1);
    std::string address = "/" + std::string(path);
    if (question == std::string_view::npos) return address;
    std::string query;
    auto rest = target.substr(question + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto parameter = rest.substr(0, amp);
        // A parameter's name is whatever comes before its first '='. Empty parameters, as from
        // "&&", are dropped as well, and the rest keep their order.
        if (!parameter.empty() && parameter.substr(0, parameter.find('=')) != "token")
            query += (query.empty() ? "" : "&") + std::string(parameter);
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return query.empty() ? address : address + "?" + query;
}

// An event as one Server-Sent Events message: a line break inside the data would end the
// field early, so each line gets a "data:" field of its own, as the format requires.
void append_sse_message(std::string& out, std::string_view data) {
    // Even empty data yields one "data: " line. "a\nb" becomes "data: a\ndata: b\n\n", and the
    // final blank line ends the message.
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

// Everything one shell holds. `http` is declared last, so it is built after, and destroyed before,
// every member its handlers reach through `this`.
struct BrowserShell::Server {
    Server(FileTable files, CommandHandler commands, const BrowserSettings& settings,
           BrowserShellLimits limits)
        : files(files),
          commands(std::move(commands)),
          settings(settings),
          limits(limits),
          streams(limits.streams),
          http(limits.connections) {}

    FileTable files;
    CommandHandler commands;
    BrowserSettings settings;
    BrowserShellLimits limits;
    EventStreams streams;
    // The page, split where each response puts the nonce of the bridge's script.
    std::string index_before_nonce;
    std::string index_after_nonce;
    // Zero until `start` has bound a port.
    std::uint16_t port = 0;
    // Created in `start` only once the port is bound, because both its cookie name and its allowed
    // Host values include the port.
    std::unique_ptr<AccessGuard> guard;
    RefusalLog refusals;
    BoundedHttpServer http;

    void serve_page(const Request& request, Response& response) const;
    void invoke(const Request& request, Response& response) const;
    void open_event_stream(Response& response);
    BoundedHttpServer::HandlerResponse check_request(const Request& request, Response& response);
    void configure();
};

void BrowserShell::Server::configure() {
    http.set_socket_options(prepare_listening_socket);
    http.set_request_check([this](const Request& request, Response& response) {
        return check_request(request, response);
    });
    http.set_response_headers(
        [](const Request&, Response& response) { add_security_headers(response); });
    // The command name is the single path segment after /api/invoke/, which `invoke` reads as
    // `matches[1]`.
    http.Post(R"(/api/invoke/([^/]+))",
              [this](const Request& request, Response& response) { invoke(request, response); });
    http.Get("/api/events",
             [this](const Request&, Response& response) { open_event_stream(response); });
    // Any other GET under /api/ gets a JSON 404 instead of falling through to the page route
    // below.
    http.Get("/api/.*", [](const Request&, Response& response) {
        send_api_error(response, 404, "No such interface");
    });
    // /metrics exists only when the settings supply a metrics source; otherwise that path falls
    // through to the page route.
    if (settings.metrics) {
        http.Get("/metrics", [this](const Request&, Response& response) {
            response.set_content(settings.metrics(), "text/plain; version=0.0.4; charset=utf-8");
        });
    }
    // Registered last because it matches every GET path, and routes are tried in the order they
    // are registered.
    http.Get(".*",
             [this](const Request& request, Response& response) { serve_page(request, response); });
}

BoundedHttpServer::HandlerResponse BrowserShell::Server::check_request(const Request& request,
                                                                       Response& response) {
    using HandlerResponse = BoundedHttpServer::HandlerResponse;
    // A Prometheus server keeps no cookies: with the access token it sends it as a bearer
    // token, which only /metrics takes.
    if (request.path == "/metrics" &&
        guard->accepts_bearer(request.get_header_value("Authorization"))) {
        // Unhandled lets routing go on, skipping the guard and the cross-site check for this one
        // request.
        return HandlerResponse::Unhandled;
    }
    // `get_param_value` returns an empty string when there is no token parameter, and an empty
    // string never matches the token.
    const auto verdict =
        guard->check(request.get_header_value("Host"), request.get_header_value("Cookie"),
                     request.get_param_value("token"));
    // The cookie rides on whatever response follows, whether that is the 303 below or an interface
    // answer.
    if (verdict.set_cookie) response.set_header("Set-Cookie", *verdict.set_cookie);
    if (!verdict.allowed) {
        response.status = verdict.status;
        response.set_content(verdict.refusal + "\n", "text/plain; charset=utf-8");
        return HandlerResponse::Handled;
    }
    // Interface requests get no redirect, so a script's call is answered in place while still
    // receiving the cookie.
    if (is_interface_request(request.method, request.path)) {
        const auto source = request_source(request);
        if (const auto refusal = cross_site_refusal(source)) {
            // Logged with the Origin the request claims, or with a note that it sent none.
            refusals.refused(source.origin.value_or("a client that sent no Origin"), *refusal);
            send_api_error(response, 403, "Requests from other sites are refused");
            return HandlerResponse::Handled;
        }
    } else if (verdict.set_cookie) {
        // The token has done its work once the cookie carries it; the address the user sees,
        // bookmarks and leaves in the history loses it.
        response.status = 303;
        response.set_header("Location", address_without_token(request.target));
        return HandlerResponse::Handled;
    }
    return HandlerResponse::Unhandled;
}

void BrowserShell::Server::serve_page(const Request& request, Response& response) const {
    // An empty result, meaning no embedded file for this path, is answered with a plain-text 404.
    const auto page = resolve_page_request(files, request.path);
    if (!page) {
        response.status = 404;
        response.set_content("Not found\n", "text/plain; charset=utf-8");
        return;
    }
    const std::string mime(page->mime_type);
    // The page gets a fresh nonce and a matching policy on every response. no-cache makes the
    // browser revalidate instead of reusing a copy whose nonce the new policy would not allow.
    if (page->file->path == "index.html") {
        const auto nonce = random_hex(16);
        response.set_header("Cache-Control", "no-cache");
        response.set_header("Content-Security-Policy", content_security_policy(nonce));
        response.set_content(index_before_nonce + nonce + index_after_nonce, mime);
        return;
    }
    const auto bytes = page->file->bytes;
    // The library asks for slices by offset and length, and the provider writes each slice
    // straight from the embedded bytes.
    response.set_content_provider(
        bytes.size(), mime,
        [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(reinterpret_cast<const char*>(bytes.data()) + offset, length);
        });
}

void BrowserShell::Server::invoke(const Request& request, Response& response) const {
    // `matches[1]` is the command name captured by the route's pattern; the body goes to the
    // handler as it was received.
    const auto call = call_command(commands, request.matches[1].str(), request.body);
    // Each outcome maps to one status: 200 with the handler's JSON, or 400, 404 or 500 with the
    // handler's text as the error.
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
    // A null stream from `open` is answered with 503.
    if (!stream) return send_api_error(response, 503, "Too many event streams are open");
    response.set_header("Cache-Control", "no-cache");
    response.set_chunked_content_provider(
        "text/event-stream",
        [stream, heartbeat = limits.heartbeat_interval](std::size_t, httplib::DataSink& sink) {
            // Waits for up to one heartbeat interval. No value ends the stream, an empty list
            // sends an SSE comment line, and otherwise every event goes into one chunk.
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
    // Without index.html nothing is bound, and the error text is returned instead of a shell.
    if (!index) return {nullptr, "the built-in user interface has no index.html"};
    std::tie(server->index_before_nonce, server->index_after_nonce) =
        index_with_bridge(as_text(*index));
    server->configure();

    const auto& address = settings.bind_address;
    // Cleared first so that the failure read after a failed bind belongs to this attempt.
    browser_system::clear_socket_error();
    // Port 0 asks for any free port and takes the one that was bound; a fixed port that fails to
    // bind becomes -1.
    const int port = settings.port == 0
                         ? server->http.bind_to_any_port(address)
                         : (server->http.bind_to_port(address, settings.port) ? settings.port : -1);
    if (port <= 0) {
        const auto failure = browser_system::last_listen_failure();
        // The message names the requested port, which is 0 when any port was asked for.
        const auto where = host_and_port(address, settings.port);
        if (failure.address_in_use) return {nullptr, where + " is already in use"};
        return {nullptr, "cannot listen on " + where +
                             (failure.reason.empty() ? "" : ": " + failure.reason)};
    }
    server->port = static_cast<std::uint16_t>(port);
    try {
        // The guard gets the bound port, so with port 0 its cookie name and Host list carry the
        // port actually chosen. Any exception here becomes the start error.
        server->guard = std::make_unique<AccessGuard>(address, server->port, settings.access_token);
    } catch (const std::exception& error) {
        return {nullptr, error.what()};
    }
    return {std::unique_ptr<BrowserShell>(new BrowserShell(std::move(server))), {}};
}

BrowserShell::BrowserShell(std::unique_ptr<Server> server) : server_(std::move(server)) {}

BrowserShell::~BrowserShell() {
    // Destroying the shell stops it, so the streams close and the connections end before the
    // server's members go.
    stop();
}

void BrowserShell::emit(std::string_view event, std::string payload_json) {
    // The event is wrapped in its envelope and handed to the streams.
    server_->streams.publish(event_envelope(event, payload_json));
}

void BrowserShell::run() {
    // Blocks the calling thread while serving, until `stop` is called from another thread.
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
    // The streams are closed before the server ends its connections.
    server_->streams.close();
    server_->http.stop();
}

std::uint16_t BrowserShell::port() const {
    return server_->port;
}

std::size_t BrowserShell::open_pages() const {
    // The count of open event streams stands for the number of open pages.
    return server_->streams.open_count();
}

std::size_t BrowserShell::open_connections() const {
    return server_->http.open_connections();
}

}  // namespace calidra::platform
