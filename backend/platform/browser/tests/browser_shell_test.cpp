/*
 * Starts a browser shell through the fixture on its own thread and drives it over HTTP the way a
 * page, a script or a browser would: command posts, file and route requests, Host and token
 * checks, event streams, and bare sockets that stall or crowd the server. Each test calls `start`
 * with the settings, limits or command handler it needs, and TearDown stops the shell again.
 * Unless a test passes its own handler, commands go to the scenario harness, which also collects
 * the report of the page that headless Chromium runs.
 */
#include "platform/browser/browser_shell.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "core/commands.hpp"
#include "platform/browser/tests/browser_shell_fixture.hpp"

namespace calidra::platform {

namespace {

using namespace testing;

// Every command is posted with an empty body and must answer 200 with JSON; only the bodies of two
// commands are checked against what the harness holds.
TEST_F(BrowserShellTest, CommandsAnswerWhatTheCacheHolds) {
    start();
    auto http = client();
    for (const char* command :
         {"get_sensors", "get_readings", "get_cpu_metrics", "get_diagnostics", "is_initialized"}) {
        const auto response =
            http.Post(std::string("/api/invoke/") + command, "", "application/json");
        ASSERT_TRUE(response) << command;
        EXPECT_EQ(response->status, 200) << command;
        EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");
        const auto body = json::parse(response->body);
        if (std::string_view(command) == "get_sensors") {
            EXPECT_EQ(body[0]["id"], "cpu-0");
        }
        if (std::string_view(command) == "is_initialized") {
            EXPECT_EQ(body, true);
        }
    }
}

// The handler answers two made-up commands itself and passes the rest to the core dispatcher with
// a fresh cache; the check at the end shows that no refused or malformed request reached and
// changed that cache.
TEST_F(BrowserShellTest, RefusesUnknownCommandsAndBadArgumentsAndReportsFailures) {
    const auto cache = model::make_sensor_cache();
    start({}, fast_limits(),
          [cache](std::string_view command, std::string_view) -> std::optional<CommandReply> {
              if (command == "refuse_everything") return CommandReply::refusal("Not like that");
              if (command == "fail_always") return CommandReply::failure("Disk full");
              return core::commandDispatcher(command, cache);
          });
    auto http = client();

    struct Case {
        std::string path;
        std::string body;
        int status;
        std::string error;
    };
    // The arguments must be exactly one JSON object with no key repeated within one object, so a
    // duplicate key (even a nested one), a trailing NUL or a second value is turned away with 400
    // before the handler runs. Trailing whitespace is accepted. Command names match
    // case-sensitively, a refusal becomes 400 and a failure 500, each carrying the handler's
    // message.
    for (const auto& [path, body, status, error] : std::vector<Case>{
             {"/api/invoke/get_everything", "{}", 404, R"(Unknown command "get_everything")"},
             {"/api/invoke/Get_Sensors", "", 404, R"(Unknown command "Get_Sensors")"},
             {"/api/invoke/get_sensors", "[1]", 400, "The arguments must be a JSON object"},
             {"/api/invoke/get_sensors", "{not json", 400, "The arguments must be a JSON object"},
             {"/api/invoke/refuse_everything", R"({"enabled":false,"enabled":true})", 400,
              "The arguments must be a JSON object"},
             {"/api/invoke/refuse_everything", R"({"a":{"b":1,"b":2}})", 400,
              "The arguments must be a JSON object"},
             {"/api/invoke/refuse_everything", std::string("{}\0", 3), 400,
              "The arguments must be a JSON object"},
             {"/api/invoke/refuse_everything", "{} {}", 400, "The arguments must be a JSON object"},
             // The same key in two objects is no repetition.
             {"/api/invoke/refuse_everything", R"({"a":{"b":1},"c":{"b":2}} )", 400,
              "Not like that"},
             {"/api/invoke/refuse_everything", "{}", 400, "Not like that"},
             {"/api/invoke/fail_always", "{}", 500, "Disk full"},
         }) {
        // Path and body go into every message so a failure names its case.
        const auto response = http.Post(path, body, "application/json");
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, status) << path << ' ' << body;
        EXPECT_EQ(json::parse(response->body)["error"], error) << path << ' ' << body;
    }
    cache->with_lock([](model::SensorCache& state) {
        EXPECT_FALSE(state.initialized);
        EXPECT_EQ(state.diagnostics, model::SensorCache::initial_diagnostics());
    });
}

// A route such as /cpu or /settings/alerts/ gets the index so the page can route itself, while a
// missing asset or /logo.png gets a plain-text 404 instead of the index.
TEST_F(BrowserShellTest, ServesTheFilesAndAnswersRoutesWithTheIndex) {
    start();
    auto http = client();
    struct Case {
        const char* path;
        int status;
        const char* type;
    };
    for (const auto& [path, status, type] : std::vector<Case>{
             {"/", 200, "text/html"},
             {"/cpu", 200, "text/html"},
             {"/settings/alerts/", 200, "text/html"},
             {"/assets/scenario.js", 200, "text/javascript"},
             {"/assets/style.css", 200, "text/css"},
             {"/assets/missing.js", 404, "text/plain; charset=utf-8"},
             {"/logo.png", 404, "text/plain; charset=utf-8"},
         }) {
        const auto response = http.Get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, status) << path;
        EXPECT_EQ(response->get_header_value("Content-Type"), type) << path;
    }

    const auto css = http.Get("/assets/style.css");
    EXPECT_EQ(css->body, "body {\n  margin: 0;\n}\n");
    // The bridge comes before the page's own first script.
    const auto index = http.Get("/cpu")->body;
    // The bridge must come before the page's first script, which may use window.calidraShell at
    // once; the index served for a route also carries the HTTP bridge that opens the event stream.
    EXPECT_LT(index.find("window.calidraShell"), index.find("/assets/first.js"));
    EXPECT_NE(index.find("new EventSource('/api/events')"), std::string::npos);
}

// Compressing cost far more processor time than it saved bytes on loopback (316 ms of
// Brotli for a 57 KB reply).
TEST_F(BrowserShellTest, RepliesAreNeverCompressed) {
    start();
    const httplib::Headers accepting{{"Accept-Encoding", "br, gzip, deflate"}};
    auto http = client();
    // With decompression off, the client leaves the reply as sent, so a missing Content-Encoding
    // header means the server really sent it uncompressed.
    http.set_decompress(false);
    const auto index = http.Get("/", accepting);
    const auto reply = http.Post("/api/invoke/get_sensors", accepting, "{}", "application/json");
    ASSERT_TRUE(index && reply);
    EXPECT_FALSE(index->has_header("Content-Encoding"));
    EXPECT_FALSE(reply->has_header("Content-Encoding"));
    EXPECT_EQ(json::parse(reply->body)[0]["id"], "cpu-0");
    // The event stream never ends, so it is read on a bare socket and only its first bytes, the
    // head, are checked.
    RawClient stream(shell_->port(), "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" +
                                         std::to_string(shell_->port()) +
                                         "\r\nAccept-Encoding: br, gzip\r\n\r\n");
    const auto head = stream.read_some();
    EXPECT_NE(head.find("200 OK"), std::string::npos);
    EXPECT_EQ(head.find("Content-Encoding"), std::string::npos);
}

// Only the loopback names with the bound port pass, in any letter case; the last case puts a 1
// before the port (port 40000 gives 140000), which a check of the port's prefix alone would let
// through.
TEST_F(BrowserShellTest, RefusesHostsOtherThanTheBoundLoopbackName) {
    start();
    auto http = client();
    const auto port = std::to_string(shell_->port());
    struct Case {
        std::string host;
        int status;
    };
    for (const auto& [host, status] : std::vector<Case>{
             {"127.0.0.1:" + port, 200},
             {"localhost:" + port, 200},
             {"LOCALHOST:" + port, 200},
             {"attacker.example:" + port, 403},
             {"attacker.example", 403},
             {"127.0.0.1:1" + port, 403},
         }) {
        // Both the page and a command are refused alike for each host.
        for (const auto& response :
             {http.Get("/", {{"Host", host}}),
              http.Post("/api/invoke/get_sensors", {{"Host", host}}, "{}", "application/json")}) {
            ASSERT_TRUE(response) << host;
            EXPECT_EQ(response->status, status) << host;
        }
    }
}

TEST_F(BrowserShellTest, BeyondLoopbackEveryRequestNeedsTheToken) {
    // Binding to every interface makes the shell demand a token, which page_address carries after
    // "?token="; the 7 skipped characters are that marker.
    start({.bind_address = "0.0.0.0", .port = 0});
    const auto address = shell_->page_address().value();
    const auto token_start = address.find("?token=");
    ASSERT_NE(token_start, std::string::npos) << address;
    const auto token = address.substr(token_start + 7);
    EXPECT_EQ(token.size(), 64u);
    // The cookie's name carries the port, so the last check shows that a cookie without it is
    // ignored.
    const auto cookie_name = "calidra_token_" + std::to_string(shell_->port());
    auto http = client();

    // A missing token, one of the right length but wrong, or the true one less its first character
    // all get 401.
    EXPECT_EQ(http.Get("/")->status, 401);
    EXPECT_EQ(http.Post("/api/invoke/get_sensors", "{}", "application/json")->status, 401);
    EXPECT_EQ(http.Get("/?token=" + std::string(64, '0'))->status, 401);
    EXPECT_EQ(http.Get("/", {{"Cookie", cookie_name + "=" + token.substr(1)}})->status, 401);
    // A cookie of another port's server is not this one's.
    EXPECT_EQ(http.Get("/", {{"Cookie", "calidra_token=" + token}})->status, 401);

    // The first visit leaves the token in the cookie and sends the browser on to the address
    // without it, keeping the rest of the address.
    struct Visit {
        std::string target;
        std::string location;
    };
    // The redirect drops only the token, keeps the other parameters, and turns a leading "//" into
    // one slash so that Location stays a path on this server rather than an address on another
    // host.
    for (const auto& [target, location] : std::vector<Visit>{
             {"/?token=" + token, "/"},
             {"/cpu?token=" + token + "&tab=2", "/cpu?tab=2"},
             {"//elsewhere.example/?token=" + token, "/elsewhere.example/"},
         }) {
        const auto first_visit = http.Get(target);
        EXPECT_EQ(first_visit->status, 303) << target;
        EXPECT_EQ(first_visit->get_header_value("Location"), location) << target;
        EXPECT_EQ(first_visit->get_header_value("Set-Cookie"),
                  cookie_name + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    }
    // The token cookie is found among other cookies in the same header.
    const httplib::Headers with_cookie{{"Cookie", "theme=dark; " + cookie_name + "=" + token}};
    EXPECT_EQ(http.Get("/cpu", with_cookie)->status, 200);
    EXPECT_EQ(http.Post("/api/invoke/is_initialized", with_cookie, "{}", "application/json")->body,
              "true");
}

// An event emitted before any stream opens is kept for the first stream; waiting for it before the
// next emits makes sure the order checked is that of delivery.
TEST_F(BrowserShellTest, EventsArriveInOrderWithThoseEmittedBeforeTheFirstStream) {
    start();
    shell_->emit("backend-status", R"("initializing")");
    EventReader reader(shell_->port());
    const auto early = reader.wait_for(1);
    ASSERT_EQ(early.size(), 1u);
    shell_->emit("backend-status", R"("ready")");
    shell_->emit("cpu-metrics", R"({"usage":{}})");

    const auto events = reader.wait_for(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], json::parse(R"({"event":"backend-status","payload":"initializing"})"));
    EXPECT_EQ(events[1], json::parse(R"({"event":"backend-status","payload":"ready"})"));
    EXPECT_EQ(events[2], json::parse(R"({"event":"cpu-metrics","payload":{"usage":{}}})"));
    EXPECT_TRUE(reader.wait_for_heartbeat());

    // A later stream gets only what is emitted after it opened.
    EventReader late(shell_->port());
    // Emitting only after this stream's first heartbeat ensures that it is open when the event
    // goes out, so it must receive exactly that one.
    ASSERT_TRUE(late.wait_for_heartbeat());  // its stream is open
    shell_->emit("diagnostics-update", "{}");
    const auto late_events = late.wait_for(1);
    ASSERT_EQ(late_events.size(), 1u);
    EXPECT_EQ(late_events[0]["event"], "diagnostics-update");
}

TEST_F(BrowserShellTest, StalledClientIsDroppedWithoutHoldingBackTheOthers) {
    auto limits = fast_limits();
    // A queue of 8 events and a 4096-byte receive buffer on the stalled client let its backlog
    // fill quickly; the sleep gives the server time to open its stream first.
    limits.streams.queue_capacity = 8;
    start({}, limits);
    EventReader healthy(shell_->port());
    shell_->emit("hello", "0");
    ASSERT_EQ(healthy.wait_for(1).size(), 1u);
    RawClient stalled(shell_->port(), event_stream_request(shell_->port()), 4096);
    ASSERT_TRUE(stalled.connected());
    std::this_thread::sleep_for(200ms);

    // Far more than the sockets' buffers hold, so the stalled stream's writes block.
    constexpr int kEvents = 256;
    const std::string payload = "\"" + std::string(64 * 1024, 'x') + "\"";
    // The healthy reader must count each event (i plus the first "hello") before the next is
    // emitted, so the loop fails at the first event the stalled stream holds back.
    for (int i = 1; i <= kEvents; ++i) {
        shell_->emit("bulk", payload);
        ASSERT_EQ(healthy.wait_for_count(static_cast<std::size_t>(i) + 1), std::size_t(i) + 1)
            << "the healthy stream stopped at event " << i;
    }

    std::string received;
    // read_to_end returns true only when the server closed the connection, and receiving fewer
    // bytes than all the events hold shows the stream was dropped, not served to the end.
    EXPECT_TRUE(stalled.read_to_end(received)) << "the stalled stream was not dropped";
    EXPECT_LT(received.size(), kEvents * payload.size());
}

TEST_F(BrowserShellTest, LimitsHowManyStreamsAreOpen) {
    auto limits = fast_limits();
    limits.streams.max_streams = 2;
    start({}, limits);
    const auto port = shell_->port();
    RawClient first(port, event_stream_request(port));
    RawClient second(port, event_stream_request(port));
    EXPECT_NE(first.read_some().find("200 OK"), std::string::npos);
    EXPECT_NE(second.read_some().find("200 OK"), std::string::npos);
    // With both stream slots taken, a third stream gets 503 while the first two stay open.
    RawClient third(port, event_stream_request(port));
    EXPECT_NE(third.read_some().find("503"), std::string::npos);
    // Commands still get through with every stream slot taken.
    EXPECT_EQ(client().Post("/api/invoke/is_initialized", "{}", "application/json")->body, "true");
}

TEST_F(BrowserShellTest, APortInUseIsAClearError) {
    start();
    // The listening socket is prepared so that a second shell cannot take a port already bound,
    // and the bind failure is reported as address, port and "is already in use".
    auto second = BrowserShell::start(scenario_page_files(), harness_.commands(shell_pointer_),
                                      {.bind_address = "127.0.0.1", .port = shell_->port()});
    EXPECT_FALSE(second.shell);
    EXPECT_EQ(second.error, "127.0.0.1:" + std::to_string(shell_->port()) + " is already in use");
}

// The page's side of the browser shell in a real browser: the scenario that the window
// passes too.
TEST_F(BrowserShellTest, PageInChromiumPassesTheScenario) {
    const char* chromium = "/usr/bin/chromium";
    if (access(chromium, X_OK) != 0) GTEST_SKIP() << "no " << chromium;
    start();
    // A profile named by the process id keeps concurrent runs from sharing Chromium's state.
    const auto profile =
        std::filesystem::temp_directory_path() / ("calidra-chromium-" + std::to_string(getpid()));
    const auto address = shell_->page_address().value();
    const std::vector<std::string> arguments{chromium,
                                             "--headless",
                                             "--no-sandbox",
                                             "--disable-gpu",
                                             "--disable-quic",
                                             "--no-first-run",
                                             "--disable-sync",
                                             "--disable-background-networking",
                                             "--disable-component-update",
                                             "--user-data-dir=" + profile.string(),
                                             address};
    // posix_spawn takes a null-terminated array of char pointers; the strings in `arguments`
    // outlive the call.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Its own complaints (no D-Bus here, and the like) are not the test's business.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t browser = 0;
    const int spawned = posix_spawn(&browser, chromium, &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);

    // The page reports through the harness; after 60 s without a report the result is empty. The
    // browser is killed and reaped before the assertion so that a failing test does not leave
    // Chromium running.
    const auto report = harness_.wait_for_report(60s);
    kill(browser, SIGTERM);
    waitpid(browser, nullptr, 0);
    // Chromium's helper processes can still be writing to the profile after the browser
    // itself has ended; a folder left in /tmp is no failure of the shell.
    std::error_code still_in_use;
    // The error_code overload keeps a folder that cannot be removed from throwing.
    std::filesystem::remove_all(profile, still_in_use);
    ASSERT_TRUE(report) << "the page did not report";
    testing::expect_scenario_passed(*report);
}

}  // namespace
}  // namespace calidra::platform
