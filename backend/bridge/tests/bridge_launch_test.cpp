/*
 * Exercises launch_bridge end to end against a scripted fake bridge. Each Launch bundles a fake
 * installation, a fake process table and a scripted launcher, with timings shortened so that tests
 * finish quickly. Tests learn the ephemeral listener port from the captured log, then drive the
 * returned connection through receive, close, diagnostics and channel counters. The cases cover
 * ending stale bridges, line endings, a connect timeout and refused elevation. They also cover
 * rejecting a foreign connection, the quit message, overlong lines, backpressure under a flood,
 * and a reader thread that outlives its connection.
 */
#include "bridge/bridge_launch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "bridge/bridge_reader.hpp"
#include "bridge/tests/fake_bridge/fake_bridge_installation.hpp"
#include "bridge/tests/fake_bridge/scripted_launches.hpp"

namespace calidra::bridge {
namespace {

using namespace std::chrono_literals;
using base::ScopedLogCapture;
using testing::FakeBridgeInstallation;
using testing::FakeProcessTable;
using testing::ScriptedLauncher;

// Zero stale pause and a 5 ms poll keep launches quick. The 5 s accept deadline leaves room for
// slow machines, and tests that want a timeout lower it themselves.
base::Timings fast_timings() {
    base::Timings timings;
    timings.stale_bridge_pause = 0ms;
    timings.accept_deadline = 5000ms;
    timings.accept_poll_interval = 5ms;
    timings.close_pause = 20ms;
    return timings;
}

// The port is picked at bind time and only shows up in the log, so it is parsed from the listener
// line. It returns 0 with a recorded failure when the line is missing.
std::uint16_t listener_port(const ScopedLogCapture& log) {
    const std::string prefix = "[BRIDGE] TCP listener bound on port ";
    for (const auto& line : log.lines()) {
        if (line.starts_with(prefix))
            return static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
    }
    ADD_FAILURE() << "no listener line";
    return 0;
}

std::vector<std::string> lines_starting(const ScopedLogCapture& log, std::string_view prefix) {
    std::vector<std::string> matching;
    for (const auto& line : log.lines()) {
        if (line.starts_with(prefix)) matching.push_back(line);
    }
    return matching;
}

// Connecting to a closed port throws std::system_error, which is how these tests see that the
// listener is gone.
void expect_listener_closed(std::uint16_t port) {
    EXPECT_THROW(platform::TcpStream::connect_loopback(port), std::system_error)
        << "the listener must be closed once the launch returns";
}

struct Launch {
    FakeBridgeInstallation bridge;
    FakeProcessTable processes;
    ScriptedLauncher launcher;
    base::Timings timings = fast_timings();

    // The same scenario text is the fake installation's script and the launcher's one scripted
    // entry. running is the process table as it stands before launch.
    explicit Launch(const std::string& scenario, std::vector<platform::RunningProcess> running = {})
        : bridge(scenario), processes(std::move(running)), launcher(bridge, {scenario}) {}

    LaunchOutcome run() {
        return launch_bridge(bridge.executable(), {processes, launcher, timings});
    }
};

TEST(BridgeLaunch, StaleBridgesAreEndedByNameBeforeTheListenerOpens) {
    ScopedLogCapture log;
    // Matching is case-insensitive and by substring. PID 11 with ".exe" and PID 13 with a prefix
    // are ended, while "Calidra.Sensor" is too short and "bash" is unrelated.
    FakeProcessTable processes({{10, "Calidra.SensorBridge"},
                                {11, "calidra.sensorbridge.exe"},
                                {12, "bash"},
                                {13, "old-CALIDRA.SENSORBRIDGE"},
                                {14, "Calidra.Sensor"}});
    kill_stale_bridges(processes);
    EXPECT_EQ(processes.terminated(), (std::vector<std::uint32_t>{10, 11, 13}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[BRIDGE] Killing stale bridge process PID=10",
                               "[BRIDGE] Killing stale bridge process PID=11",
                               "[BRIDGE] Killing stale bridge process PID=13",
                           }));
}

TEST(BridgeLaunch, ConnectedBridgeStreamsLinesWhateverTheirEndings) {
    ScopedLogCapture log;
    const std::string heartbeat = R"({"type":"heartbeat","pid":7})";
    // The script writes, in order: the heartbeat with CR LF, a bare CR LF, "not json" with LF, and
    // a discovery ending in CR CR LF. Last comes an error line with no line ending at all, before
    // the close.
    Launch launch(
        "connect\n"
        "write " +
            heartbeat +
            "\\r\\n\n"
            "write \\r\\n\n"
            "write not json\\n\n"
            "write {\"type\":\"discovery\",\"sensors\":[]}\\r\\r\\n\n"
            "write {\"type\":\"error\",\"error\":\"no \\\\\\\"sensors\\\\\\\"\"}\n"
            "sleep 1000\n"
            "close\n",
        {{4242, "Calidra.SensorBridge"}});

    auto outcome = launch.run();
    ASSERT_TRUE(std::holds_alternative<Connected>(outcome)) << std::get<Failed>(outcome).message;
    auto& connection = *std::get<Connected>(outcome).connection;
    const auto port = listener_port(log);
    expect_listener_closed(port);

    EXPECT_EQ(launch.processes.terminated(), std::vector<std::uint32_t>{4242});
    EXPECT_EQ(launch.launcher.launches(),
              std::vector<std::string>{"1000 --port " + std::to_string(port)});
    const std::string path = launch.bridge.executable().string();
    const auto& terms = platform::launch_terms(true);
    const auto launch_lines = lines_starting(log, "[BRIDGE] ");
    // Only the first five lines are fixed; the sixth carries the client's ephemeral port, so only
    // its prefix is checked.
    ASSERT_GE(launch_lines.size(), 6U);
    EXPECT_EQ(std::vector<std::string>(launch_lines.begin(), launch_lines.begin() + 5),
              (std::vector<std::string>{
                  "[BRIDGE] Killing stale bridge process PID=4242",
                  "[BRIDGE] TCP listener bound on port " + std::to_string(port),
                  std::string(terms.launching) + path + " 1000 --port " + std::to_string(port),
                  std::string(terms.accepted),
                  "[BRIDGE] Waiting for bridge TCP connection (5s timeout)...",
              }));
    EXPECT_TRUE(launch_lines[5].starts_with("[BRIDGE] Bridge connected from 127.0.0.1:"))
        << launch_lines[5];

    const auto first = connection.receive(5s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, "heartbeat");
    // The bare CR LF strips to empty, so it yields nothing and counts no error.
    EXPECT_EQ(connection.receive(5s), std::nullopt) << "a blank line yields nothing";
    // "not json" is the one parse error that the diagnostics count below.
    EXPECT_EQ(connection.receive(5s), std::nullopt) << "an undecodable line yields nothing";
    const auto discovery = connection.receive(5s);
    ASSERT_TRUE(discovery);
    EXPECT_EQ(discovery->type, "discovery");
    const auto last = connection.receive(5s);
    ASSERT_TRUE(last) << "the last line lacks a line feed and still arrives";
    EXPECT_EQ(last->error, "no \"sensors\"");
    // The connection still reports itself connected after the last message; the loss is only
    // noticed by the next receive.
    EXPECT_TRUE(connection.connected());

    // The stream has ended: every receive now reports the loss at once.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(connection.receive(5s), std::nullopt);
        EXPECT_FALSE(connection.connected());
    }
    // Each receive after the end logs the disconnect again, so two receives give two lines.
    EXPECT_EQ(lines_starting(log, "[BRIDGE_ERR] TCP receiver channel disconnected.").size(), 2U);

    const auto diagnostics = connection.diagnostics();
    EXPECT_EQ(diagnostics.bridgePath, path);
    EXPECT_FALSE(diagnostics.bridgeConnected);
    EXPECT_EQ(diagnostics.jsonParseErrors, 1U);
    EXPECT_TRUE(diagnostics.errorLog.starts_with("JSON parse error: expected ident"))
        << diagnostics.errorLog;

    // Sizes include the line endings. 9 is "not json" plus LF, 36 is the 33-byte discovery plus CR
    // CR LF, and 41 is the error line with no ending.
    EXPECT_EQ(lines_starting(log, "[BRIDGE_RECV] "),
              (std::vector<std::string>{
                  "[BRIDGE_RECV] Received raw TCP payload: " +
                      std::to_string(heartbeat.size() + 2) + " bytes",
                  "[BRIDGE_RECV] Received raw TCP payload: 2 bytes",
                  "[BRIDGE_RECV] Received raw TCP payload: 9 bytes",
                  "[BRIDGE_RECV] Received raw TCP payload: 36 bytes",
                  "[BRIDGE_RECV] Received raw TCP payload: 41 bytes",
              }));
    for (const char* line : {"[BRIDGE] Background reader thread started.",
                             "[BRIDGE] TCP stream reached EOF (bridge disconnected).",
                             "[BRIDGE] Reader thread exiting (connection closed)"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

TEST(BridgeLaunch, ABridgeThatNeverConnectsFailsAtTheDeadline) {
    ScopedLogCapture log;
    Launch launch("sleep 1500\n");
    launch.timings.accept_deadline = 200ms;
    const auto outcome = launch.run();
    ASSERT_TRUE(std::holds_alternative<Failed>(outcome));
    // The 200 ms deadline appears in the message as 0.2 seconds.
    EXPECT_EQ(std::get<Failed>(outcome).message,
              "Bridge did not connect within 0.2 seconds " +
                  std::string(platform::launch_terms(true).no_connection_cause));
    expect_listener_closed(listener_port(log));
}

TEST(BridgeLaunch, RefusedElevationClosesTheListener) {
    ScopedLogCapture log;
    FakeBridgeInstallation bridge("connect\n");
    FakeProcessTable processes;
    // With the launcher's only scripted entry empty, launch_bridge is expected to return
    // ElevationRefused.
    ScriptedLauncher launcher(bridge, {std::nullopt});
    const auto outcome = launch_bridge(bridge.executable(), {processes, launcher, fast_timings()});
    EXPECT_TRUE(std::holds_alternative<ElevationRefused>(outcome));
    const auto& terms = platform::launch_terms(true);
    EXPECT_TRUE(log.contains(std::string(terms.failed_before_code) + "1223" +
                             std::string(terms.failed_after_code)));
    // The accepted line must not appear, and the listener must still be closed afterwards.
    EXPECT_FALSE(log.contains(std::string(terms.accepted)));
    expect_listener_closed(listener_port(log));
}

// Any local program can connect to the listener; one that does so before the bridge must
// not be taken for it.
TEST(BridgeLaunch, AForeignConnectionIsRejectedAndTheBridgesAccepted) {
    ScopedLogCapture log;
    // The 300 ms sleep before connecting keeps the real bridge behind the intruder, which connects
    // from inside launch() before the bridge is even started.
    FakeBridgeInstallation bridge("sleep 300\nconnect\nheartbeat\n");
    FakeProcessTable processes;

    class IntrudingLauncher final : public platform::BridgeLauncher {
      public:
        platform::LaunchResult launch(const std::string& file,
                                      const std::string& parameters) override {
            // The port is the last space-separated word, so "1000 --port 50123" gives 50123.
            const auto port = std::stoi(parameters.substr(parameters.rfind(' ') + 1));
            intruder = platform::TcpStream::connect_loopback(static_cast<std::uint16_t>(port));
            // The intruder's heartbeat carries pid 1, so receiving pid 1 would show that its line
            // was read.
            intruder.write_all("{\"type\":\"heartbeat\",\"pid\":1}\n");
            return real->launch(file, parameters);
        }
        platform::TcpStream intruder;
        std::unique_ptr<platform::BridgeLauncher> real = testing::make_promptless_launcher();
    } launcher;

    auto outcome = launch_bridge(bridge.executable(), {processes, launcher, fast_timings()});
    ASSERT_TRUE(std::holds_alternative<Connected>(outcome)) << std::get<Failed>(outcome).message;
    const auto intruder = launcher.intruder.local_endpoint().text();
    EXPECT_TRUE(log.contains("[BRIDGE] Rejected connection from " + intruder +
                             ": it does not come from the launched bridge"));
    EXPECT_FALSE(log.contains("[BRIDGE] Bridge connected from " + intruder));

    auto& connection = *std::get<Connected>(outcome).connection;
    const auto message = connection.receive(5s);
    ASSERT_TRUE(message);
    EXPECT_NE(message->pid, 1U) << "the message must come from the bridge, not the intruder";

    char byte = 0;
    bool disconnected = false;
    try {
        // A rejected socket sees either EOF, where read_some returns 0, or a reset that throws;
        // both count as disconnected.
        disconnected = launcher.intruder.read_some({&byte, 1}) == 0;
    } catch (const std::system_error&) {
        disconnected = true;  // reset: the lines it sent were never read
    }
    EXPECT_TRUE(disconnected);
}

TEST(BridgeLaunch, CloseTellsTheBridgeToQuitAndEndsTheConnection) {
    ScopedLogCapture log;
    // The fake bridge captures what it reads from the connection into a file named received in its
    // directory. After close, that file must hold just "quit\n".
    Launch launch("connect\ncapture received\n");
    auto outcome = launch.run();
    ASSERT_TRUE(std::holds_alternative<Connected>(outcome)) << std::get<Failed>(outcome).message;
    auto& connection = *std::get<Connected>(outcome).connection;
    connection.close();
    EXPECT_FALSE(connection.connected());
    // A second close on an already closed connection is exercised as well.
    connection.close();

    // Until the bridge has renamed the file into place, it cannot be opened (on Windows not
    // even just after the rename, while the renaming handle is still open). Under wine on a
    // busy machine that can take seconds.
    const auto received = launch.bridge.directory() / "received";
    std::ifstream file(received, std::ios::binary);
    // Up to 3000 tries 10 ms apart, about 30 s, before the file is read.
    for (int i = 0; i < 3000 && !file; ++i) {
        std::this_thread::sleep_for(10ms);
        file.open(received, std::ios::binary);
    }
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(), "quit\n");
}

// A line without end must not take all the memory there is: it is dropped as it streams in
// and counted as one undecodable line, and the lines after it arrive as before.
TEST(BridgeLaunch, AnOverlongLineIsDiscardedAsItArrives) {
    ScopedLogCapture log;
    // The cap plus 4 MiB. The reported length, overlong + 1, includes the line feed written after
    // the fill.
    const std::size_t overlong = kBridgeLineCap + 4 * 1024 * 1024;
    Launch launch("connect\nfill " + std::to_string(overlong) + "\nwrite \\n\nheartbeat\n");
    auto outcome = launch.run();
    ASSERT_TRUE(std::holds_alternative<Connected>(outcome)) << std::get<Failed>(outcome).message;
    auto& connection = *std::get<Connected>(outcome).connection;

    // The first receive stands for the dropped line and yields nothing.
    EXPECT_EQ(connection.receive(10s), std::nullopt);
    const auto diagnostics = connection.diagnostics();
    EXPECT_EQ(diagnostics.jsonParseErrors, 1U);
    const std::string reason = "line of " + std::to_string(overlong + 1) +
                               " bytes is longer than the limit of " +
                               std::to_string(kBridgeLineCap) + " bytes";
    EXPECT_EQ(diagnostics.errorLog, "JSON parse error: " + reason + "\n");
    EXPECT_TRUE(log.contains("[BRIDGE_PARSE_FAIL] JSON deserialization failed: " + reason));
    const auto next = connection.receive(10s);
    ASSERT_TRUE(next) << "reading goes on after the overlong line";
    EXPECT_EQ(next->type, "heartbeat");

    const auto counters = connection.channel_counters();
    // A sender buffer that stays within cap plus one byte shows the line was dropped while
    // streaming rather than buffered whole.
    EXPECT_LE(counters.peak_sender_buffer, kBridgeLineCap + 1);
    EXPECT_LT(counters.peak_queued_bytes, 1024U) << "the overlong line is never queued";
}

// A bridge faster than its reader fills the channel to its bound and is then held back
// through TCP: every line still arrives, in order, and the channel never holds more.
TEST(BridgeLaunch, AFloodIsHeldBackAtTheChannelsBoundAndLosesNothing) {
    ScopedLogCapture log;
    constexpr int kBatches = 12000;
    // 12000 readings batches and then a heartbeat, so the last receive checks that nothing was
    // lost or reordered.
    Launch launch("connect\nreadings " + std::to_string(kBatches) + " 0\nheartbeat\n");
    auto outcome = launch.run();
    ASSERT_TRUE(std::holds_alternative<Connected>(outcome)) << std::get<Failed>(outcome).message;
    auto& connection = *std::get<Connected>(outcome).connection;

    // Nothing is taken until the reader has had to wait for room.
    for (int i = 0; i < 1000 && connection.channel_counters().waits_for_room == 0; ++i)
        std::this_thread::sleep_for(10ms);
    // The default capacity supplies the byte bound that peak_queued_bytes is checked against
    // below.
    const LineChannelCapacity capacity;
    EXPECT_GE(connection.channel_counters().waits_for_room, 1U);

    std::uint64_t previous_timestamp = 0;
    for (int batch = 0; batch < kBatches; ++batch) {
        const auto message = connection.receive(10s);
        ASSERT_TRUE(message && message->readings && message->timestamp) << "batch " << batch;
        ASSERT_EQ(message->readings->size(), 11U);
        // Timestamps must not decrease from batch to batch, which checks the order across all
        // 12000 batches.
        ASSERT_GE(*message->timestamp, previous_timestamp);
        previous_timestamp = *message->timestamp;
    }
    const auto last = connection.receive(10s);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->type, "heartbeat") << "nothing was dropped or reordered";
    EXPECT_EQ(connection.diagnostics().jsonParseErrors, 0U);

    const auto counters = connection.channel_counters();
    EXPECT_LE(counters.peak_queued_bytes, capacity.bytes);
    EXPECT_LE(counters.peak_sender_buffer, 64U * 1024U) << "readings lines are small";
}

// The reader thread keeps running after its connection is gone; it must touch nothing
// the connection owned (the sanitizer builds check this).
TEST(BridgeLaunch, TheReaderMayOutliveItsConnection) {
    ScopedLogCapture log;
    // A readings stream that does not end keeps the reader thread busy when the connection is
    // destroyed at the end of the block.
    Launch launch("connect\nreadings forever 1\n");
    launch.timings.close_pause = 0ms;
    {
        auto outcome = launch.run();
        ASSERT_TRUE(std::holds_alternative<Connected>(outcome))
            << std::get<Failed>(outcome).message;
        EXPECT_TRUE(std::get<Connected>(outcome).connection->receive(5s));
    }
    // Waits up to 5 s for the reader to notice the closed connection and log its exit.
    for (int i = 0; i < 500 && !log.contains("[BRIDGE] Reader thread exiting (connection closed)");
         ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(log.contains("[BRIDGE] Reader thread exiting (connection closed)"));
}

}  // namespace
}  // namespace calidra::bridge
