// The browser shell against what a hostile page or a local program can send: requests of
// other sites, bodies without end, slow and idle connections.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "base/log.hpp"
#include "platform/browser/tests/browser_shell_fixture.hpp"

namespace calidra::platform {
namespace {

using namespace testing;

// Commands that only note that they ran: the witness of whether a request got through.
class RecordedCommands {
  public:
    CommandHandler handler() {
        return [this](std::string_view, std::string_view args) -> std::optional<CommandReply> {
            std::lock_guard lock(mutex_);
            arguments_.emplace_back(args);
            return CommandReply("null");
        };
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return arguments_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> arguments_;
};

// The most memory this process has held so far, in KiB.
long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return 0;
}

std::string status_line(const std::string& response) {
    return response.substr(0, response.find("\r\n"));
}

// One whole response with a Content-Length from a connection that stays open.
std::string read_response(RawClient& client) {
    std::string response;
    while (true) {
        const auto head_end = response.find("\r\n\r\n");
        if (head_end != std::string::npos) {
            const auto length_at = response.find("Content-Length: ");
            const auto length =
                length_at < head_end ? std::stoul(response.substr(length_at + 16)) : 0;
            if (response.size() >= head_end + 4 + length) return response;
        }
        const auto more = client.read_some();
        if (more.empty()) return response;
        response += more;
    }
}

class HostileClientsTest : public BrowserShellTest {
  protected:
    void start_recorded(BrowserShellLimits limits = fast_limits()) {
        start({}, limits, commands_.handler());
    }

    std::string self() const { return "http://127.0.0.1:" + std::to_string(shell_->port()); }
    std::string host_header() const {
        return "Host: 127.0.0.1:" + std::to_string(shell_->port()) + "\r\n";
    }

    RecordedCommands commands_;
};

TEST_F(HostileClientsTest, CommandsFromOtherSitesAreRefusedBeforeTheyRun) {
    start_recorded();
    const auto other_port = std::to_string(shell_->port() == 65535 ? 1 : shell_->port() + 1);
    struct Case {
        std::string what;
        httplib::Headers headers;
        std::string content_type;
        int status;
    };
    const std::string attacker = "https://attacker.example";
    for (const auto& [what, headers, content_type, status] : std::vector<Case>{
             {"the page itself",
              {{"Origin", self()}, {"Sec-Fetch-Site", "same-origin"}},
              "application/json",
              200},
             {"the page, JSON with a charset",
              {{"Origin", self()}},
              "application/json; charset=utf-8",
              200},
             {"an address the user typed", {{"Sec-Fetch-Site", "none"}}, "application/json", 200},
             {"no browser at all", {}, "application/json", 200},
             {"another site's script, text/plain",
              {{"Origin", attacker}, {"Sec-Fetch-Site", "cross-site"}},
              "text/plain",
              403},
             {"another site's form",
              {{"Origin", attacker}, {"Sec-Fetch-Site", "cross-site"}},
              "application/x-www-form-urlencoded",
              403},
             {"another site's multipart form",
              {{"Origin", attacker}, {"Sec-Fetch-Site", "cross-site"}},
              "multipart/form-data; boundary=x",
              403},
             {"another site claiming JSON", {{"Origin", attacker}}, "application/json", 403},
             {"an opaque origin (sandboxed frame, file)",
              {{"Origin", "null"}},
              "application/json",
              403},
             {"another server on this machine",
              {{"Origin", "http://127.0.0.1:" + other_port}, {"Sec-Fetch-Site", "same-site"}},
              "application/json",
              403},
             {"localhost is another origin than 127.0.0.1",
              {{"Origin", "http://localhost:" + std::to_string(shell_->port())}},
              "application/json",
              403},
             {"a same-site page that sent no origin",
              {{"Sec-Fetch-Site", "same-site"}},
              "application/json",
              403},
             {"a cross-site fetch with a forged origin",
              {{"Origin", self()}, {"Sec-Fetch-Site", "cross-site"}},
              "application/json",
              403},
             {"the page itself, but text/plain", {{"Origin", self()}}, "text/plain", 403},
         }) {
        const auto before = commands_.count();
        const auto response = client().Post("/api/invoke/set_launch_on_startup", headers,
                                            R"({"enabled":true})", content_type.c_str());
        ASSERT_TRUE(response) << what;
        EXPECT_EQ(response->status, status) << what;
        EXPECT_EQ(commands_.count(), before + (status == 200 ? 1 : 0)) << what;
    }
}

TEST_F(HostileClientsTest, EventStreamsOfOtherSitesTakeNoPlace) {
    auto limits = fast_limits();
    limits.streams.max_streams = 2;
    start_recorded(limits);
    const auto port = shell_->port();
    const auto cross_site =
        "GET /api/events HTTP/1.1\r\n" + host_header() +
        "Origin: https://attacker.example\r\nSec-Fetch-Site: cross-site\r\n\r\n";
    std::vector<std::unique_ptr<RawClient>> refused;
    for (int i = 0; i < 4; ++i) {
        refused.push_back(std::make_unique<RawClient>(port, cross_site));
        EXPECT_EQ(status_line(refused.back()->read_some()), "HTTP/1.1 403 Forbidden");
    }
    EXPECT_EQ(shell_->open_pages(), 0u);
    RawClient page(port, "GET /api/events HTTP/1.1\r\n" + host_header() +
                             "Sec-Fetch-Site: same-origin\r\n\r\n");
    EXPECT_EQ(status_line(page.read_some()), "HTTP/1.1 200 OK");
}

TEST_F(HostileClientsTest, RefusalsAreLoggedOncePerSource) {
    start_recorded();
    base::ScopedLogCapture log;
    for (const char* origin :
         {"https://a.example", "https://a.example", "https://b.example", "https://a.example"}) {
        EXPECT_EQ(client().Post("/api/invoke/x", {{"Origin", origin}}, "{}", "text/plain")->status,
                  403);
    }
    std::vector<std::string> refusals;
    for (const auto& line : log.lines())
        if (line.starts_with("[SHELL] Refused")) refusals.push_back(line);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0],
              "[SHELL] Refused a request from https://a.example: it came from the page of "
              "another origin (https://a.example)");
    EXPECT_NE(refusals[1].find("https://b.example"), std::string::npos);
}

TEST_F(HostileClientsTest, EveryResponseCarriesTheSecurityHeaders) {
    start_recorded();
    auto http = client();
    const auto page = http.Get("/");
    const auto again = http.Get("/cpu");
    using Request = std::function<httplib::Result()>;
    for (const auto& [what, request] : std::vector<std::pair<std::string, Request>>{
             {"the page", [&] { return http.Get("/"); }},
             {"a file", [&] { return http.Get("/assets/style.css"); }},
             {"a missing file", [&] { return http.Get("/missing.png"); }},
             {"a command", [&] { return http.Post("/api/invoke/x", "{}", "application/json"); }},
             {"a cross-site refusal",
              [&] { return http.Post("/api/invoke/x", "{}", "text/plain"); }},
             {"another host",
              [&] {
                  return http.Get("/", {{"Host", "attacker.example"}});
              }},
             {"an unknown interface", [&] { return http.Get("/api/nothing"); }},
         }) {
        const auto response = request();
        ASSERT_TRUE(response) << what;
        EXPECT_EQ(response->get_header_value("X-Content-Type-Options"), "nosniff") << what;
        EXPECT_EQ(response->get_header_value("Referrer-Policy"), "no-referrer") << what;
        EXPECT_EQ(response->get_header_value("X-Frame-Options"), "DENY") << what;
        const auto policy = response->get_header_value("Content-Security-Policy");
        EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src 'self'")) << policy;
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << what;
        EXPECT_EQ(response->get_header_value_count("Content-Security-Policy"), 1u) << what;
    }
    EXPECT_EQ(http.Get("/missing.png")->body, "Not found\n");

    // The bridge's script, the page's one inline script, runs by a nonce of its page load.
    const auto nonce_of = [](const httplib::Result& response) {
        const auto policy = response->get_header_value("Content-Security-Policy");
        const auto start = policy.find("'nonce-") + 7;
        return policy.substr(start, policy.find('\'', start) - start);
    };
    const auto nonce = nonce_of(page);
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_NE(page->body.find("<script nonce=\"" + nonce + "\">"), std::string::npos);
    EXPECT_NE(nonce_of(again), nonce);
}

// A gzip body of `size` zero bytes: 60 MB make about 60 KB.
std::string gzip_of_zeros(std::size_t size) {
    httplib::detail::gzip_compressor compressor;
    std::string compressed;
    const std::string zeros(1 << 20, '\0');
    for (std::size_t done = 0; done < size; done += zeros.size()) {
        compressor.compress(zeros.data(), zeros.size(), done + zeros.size() >= size,
                            [&](const char* data, std::size_t length) {
                                compressed.append(data, length);
                                return true;
                            });
    }
    return compressed;
}

TEST_F(HostileClientsTest, BodiesAreCutOffAtTheLimitWithMemoryFlat) {
    start_recorded();
    const auto port = shell_->port();
    const auto post =
        "POST /api/invoke/x HTTP/1.1\r\n" + host_header() + "Content-Type: application/json\r\n";
    const auto bomb = gzip_of_zeros(60 << 20);
    ASSERT_LT(bomb.size(), 100'000u);
    const auto peak_before = peak_resident_kib();

    // Ten megabytes in chunks of 64 KiB: refused once the first chunk is in.
    {
        RawClient chunked(port, post + "Transfer-Encoding: chunked\r\n\r\n");
        const auto chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        for (int sent = 0; sent < 160 && chunked.send_more(chunk); ++sent) {
        }
        std::string response;
        EXPECT_TRUE(chunked.read_to_end(response));
        EXPECT_EQ(status_line(response), "HTTP/1.1 413 Payload Too Large");
    }
    struct Case {
        std::string what;
        std::string request;
        std::string status;
    };
    for (const auto& [what, request, status] : std::vector<Case>{
             {"a gzip bomb",
              post + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) +
                  "\r\n\r\n" + bomb,
              "HTTP/1.1 415 Unsupported Media Type"},
             {"a length of 10 MB", post + "Content-Length: 10485760\r\n\r\n{",
              "HTTP/1.1 413 Payload Too Large"},
             {"a length beyond any number",
              post + "Content-Length: 99999999999999999999999\r\n\r\n",
              "HTTP/1.1 413 Payload Too Large"},
             {"two lengths", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
              "HTTP/1.1 400 Bad Request"},
             {"chunks of gzip", post + "Transfer-Encoding: gzip, chunked\r\n\r\n",
              "HTTP/1.1 501 Not Implemented"},
             {"a head of 40 KiB", post + "X-Filler: " + std::string(40 * 1024, 'x') + "\r\n\r\n{}",
              "HTTP/1.1 431 Request Header Fields Too Large"},
         }) {
        RawClient client(port, request);
        std::string response;
        EXPECT_TRUE(client.read_to_end(response)) << what << ": the connection stayed open";
        EXPECT_EQ(status_line(response), status) << what;
    }
    EXPECT_EQ(commands_.count(), 0u);
    EXPECT_LT(peak_resident_kib() - peak_before, 8 * 1024) << "the server buffered a body";

    // A body without a length is none, and what follows it is no request.
    {
        RawClient lengthless(port, post + "\r\n" + std::string(1 << 20, 'x'));
        std::string response;
        EXPECT_TRUE(lengthless.read_to_end(response));
        EXPECT_EQ(status_line(response), "HTTP/1.1 200 OK");
        EXPECT_EQ(commands_.count(), 1u);
    }
    // Up to the limit, in either framing, bodies are taken.
    const auto padded = "{}" + std::string(64 * 1024 - 2, ' ');
    EXPECT_EQ(client().Post("/api/invoke/x", padded, "application/json")->status, 200);
    RawClient chunked(port, post + "Transfer-Encoding: chunked\r\n\r\n8000\r\n{}" +
                                std::string(0x8000 - 2, ' ') + "\r\n0\r\n\r\n");
    EXPECT_EQ(status_line(chunked.read_some()), "HTTP/1.1 200 OK");
    EXPECT_EQ(commands_.count(), 3u);
}

TEST_F(HostileClientsTest, SlowClientsNeitherDelayOthersNorStay) {
    auto limits = fast_limits();
    limits.connections.request_timeout = 500ms;
    start_recorded(limits);
    const auto port = shell_->port();
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 32; ++i)
        slow.push_back(std::make_unique<RawClient>(port, "POST /api/invoke/x HTTP/1.1\r\n"));
    RawClient trickling(port, "GET / HTTP/1.1\r\n");
    std::this_thread::sleep_for(100ms);

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(client().Post("/api/invoke/x", "{}", "application/json")->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);

    // A head that keeps coming a byte at a time still has its deadline.
    bool still_open = true;
    for (int i = 0; i < 30 && still_open; ++i) {
        std::this_thread::sleep_for(100ms);
        still_open = trickling.send_more("X");
    }
    EXPECT_FALSE(still_open) << "a trickling head was not cut off";
    std::string rest;
    for (auto& client : slow)
        EXPECT_TRUE(client->read_to_end(rest));
    EXPECT_EQ(shell_->open_connections(), 0u);
}

TEST_F(HostileClientsTest, IdleConnectionsBeyondTheCapCloseTheOldestUnansweredFirst) {
    auto limits = fast_limits();
    limits.connections.max_connections = 16;
    start_recorded(limits);
    const auto port = shell_->port();
    EventReader page(port);
    ASSERT_TRUE(page.wait_for_heartbeat());
    // A browser's connection, kept alive after its first request.
    const auto request = "GET /assets/style.css HTTP/1.1\r\n" + host_header() + "\r\n";
    RawClient kept_alive(port, request);
    EXPECT_EQ(status_line(read_response(kept_alive)), "HTTP/1.1 200 OK");
    std::this_thread::sleep_for(10ms);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<RawClient>(port, ""));
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(client().Post("/api/invoke/x", "{}", "application/json")->status, 200);
    EXPECT_LE(shell_->open_connections(), 16u);
    std::string rest;
    EXPECT_TRUE(idle.front()->read_to_end(rest)) << "the oldest idle connection stayed open";
    // Connections that only ever held a place went before the one that had been answered.
    ASSERT_TRUE(kept_alive.send_more(request));
    EXPECT_EQ(status_line(read_response(kept_alive)), "HTTP/1.1 200 OK");
    // The page's event stream is busy, not idle, and stays.
    shell_->emit("still-here", "1");
    EXPECT_EQ(page.wait_for(1).size(), 1u);
}

}  // namespace
}  // namespace calidra::platform
