#include "core/supervisor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/log.hpp"
#include "bridge/tests/fake_bridge/fake_bridge_installation.hpp"
#include "bridge/tests/fake_bridge/scripted_launches.hpp"
#include "core/commands.hpp"
#include "core/fallback_sampler.hpp"
#include "core/retry_command.hpp"
#include "core/tests/recording_app_handle.hpp"

namespace calidra::core {
namespace {

using namespace std::chrono_literals;
using base::ScopedLogCapture;
using base::Timings;
using nlohmann::json;
using Plans = std::vector<std::optional<std::string>>;

// The test launchers ask for raised rights, so the words are this system's elevated ones.
const platform::LaunchTerms& kTerms = platform::launch_terms(true);
const std::string kRefusedAtStartText(kTerms.refused_at_start);

// The launch's failure text for a bridge that never connected, with its deadline in seconds.
std::string no_connection_text(const std::string& seconds) {
    return "Bridge did not connect within " + seconds + " seconds " +
           std::string(kTerms.no_connection_cause);
}

// Every scenario ends with the bridge going away and its relaunch refused, so that the
// supervisor falls back and its thread ends.
const std::optional<std::string> kRefused = std::nullopt;

// A bridge that closes or exits first stays this long after its last line, as a real one
// waiting for "quit" would: the launch must find it still holding its end of the
// connection, and wine's connection table takes a while to answer.
const std::string kLinger = "sleep 1000\n";

Timings fast_timings() {
    Timings timings;
    timings.discovery_budget = 5000ms;
    timings.startup_receive_timeout = 50ms;
    // Longer than a bridge lingers, so that lingering never counts as silence.
    timings.main_receive_timeout = 2000ms;
    timings.restart_pause = 10ms;
    timings.post_restart_receive_timeout = 3000ms;
    timings.failed_restart_pause = 20ms;
    timings.stale_bridge_pause = 0ms;
    timings.accept_deadline = 5000ms;
    timings.accept_poll_interval = 10ms;
    timings.close_pause = 10ms;
    timings.sampler_start_pause = 0ms;
    timings.sampler_pass_pause = 0ms;
    return timings;
}

class OneProcessor final : public platform::SystemInfo {
  public:
    void refresh() override {}
    std::vector<platform::LogicalProcessor> processors() const override {
        return {{25.0F, 3000, "Test CPU"}};
    }
};

// One supervisor on its own thread, launching the fake bridge through the real launch path
// with the scenario planned for each launch. Its fallback runner publishes one pass of the
// real sampler and returns, which ends the thread.
class SupervisorRun {
  public:
    explicit SupervisorRun(Plans plans, Timings timings = fast_timings())
        : bridge_("exit 2\n"),
          launcher_(std::make_shared<bridge::testing::ScriptedLauncher>(bridge_, plans)) {
        environment_.timings = timings;
        environment_.resource_directory = bridge_.directory();
        environment_.processes = processes_;
        environment_.launcher = launcher_;
        environment_.run_fallback = [this](model::SensorCacheHandle cache, AppHandle& app) {
            cache_at_fallback = cache->with_lock([](model::SensorCache& state) { return state; });
            OneProcessor processor;
            FallbackSampler sampler(std::move(cache), app, processor, environment_.timings);
            sampler.start();
            sampler.pass();
        };
    }

    // No bridge anywhere: the resource directory holds none and there are no other places.
    void without_bridge() { environment_.resource_directory = bridge_.directory() / "empty"; }

    // Runs the supervisor to its end; a run that does not end fails the whole test binary
    // rather than hanging it.
    void run_to_end() {
        std::promise<void> ended;
        auto ended_future = ended.get_future();
        std::thread thread([&] {
            Supervisor(app, cache, environment_).run();
            ended.set_value();
        });
        if (ended_future.wait_for(30s) != std::future_status::ready) {
            std::fputs("supervisor run did not end\n", stderr);
            std::abort();
        }
        thread.join();
    }

    std::vector<json> payloads(std::string_view event) const {
        std::vector<json> result;
        for (const auto& recorded : app.events()) {
            if (recorded.name == event) result.push_back(json::parse(recorded.payload));
        }
        return result;
    }

    model::SensorCache state() const {
        return cache->with_lock([](model::SensorCache& s) { return s; });
    }

    std::string bridge_path() const { return bridge_.executable().string(); }
    std::vector<std::string> launches() const { return launcher_->launches(); }

    testing::RecordingAppHandle app;
    model::SensorCacheHandle cache = model::make_sensor_cache();
    std::optional<model::SensorCache> cache_at_fallback;

  private:
    bridge::testing::FakeBridgeInstallation bridge_;
    std::shared_ptr<bridge::testing::FakeProcessTable> processes_ =
        std::make_shared<bridge::testing::FakeProcessTable>();
    std::shared_ptr<bridge::testing::ScriptedLauncher> launcher_;
    SupervisorEnvironment environment_;
};

std::vector<std::string> main_lines(const ScopedLogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) {
        if (line.starts_with("[MAIN] ")) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> repeat(std::vector<std::string> group, int times) {
    std::vector<std::string> result;
    for (int i = 0; i < times; ++i)
        result.insert(result.end(), group.begin(), group.end());
    return result;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> result;
    for (const auto& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

const std::vector<std::string> kBatch = {"sensor-readings", "cpu-metrics", "diagnostics-update"};
const std::vector<std::string> kFallbackPass = {"cpu-metrics", "sensor-readings"};

TEST(Supervisor, WithoutABridgeItFallsBackAtOnce) {
    ScopedLogCapture log;
    SupervisorRun run({kRefused});
    run.without_bridge();
    run.run_to_end();

    EXPECT_EQ(run.app.names(), concat({{"backend-status", "diagnostics-update"}, kFallbackPass}));
    EXPECT_EQ(run.app.events()[0].payload, "\"ready\"");
    EXPECT_TRUE(run.launches().empty());
    EXPECT_EQ(main_lines(log),
              (std::vector<std::string>{
                  "[MAIN] Sensor bridge not found. Running in fallback mode (CPU usage only).",
                  "[MAIN] Running in sysinfo-only fallback mode"}));
    const auto diagnostics = run.payloads("diagnostics-update").at(0);
    EXPECT_EQ(diagnostics["errorLog"],
              "Sensor bridge not found. Running in fallback mode (CPU usage only).");
    for (const char* flag :
         {"bridgeRunning", "bridgeConnected", "bridgeElevated", "bridgeFailed"}) {
        EXPECT_EQ(diagnostics[flag], false) << flag;
    }
    ASSERT_TRUE(run.cache_at_fallback);
    EXPECT_TRUE(run.cache_at_fallback->initialized);
    EXPECT_EQ(run.state().sensors.size(), 3U) << "the fallback's sensors follow";
}

TEST(Supervisor, AFailedFirstLaunchFallsBackWithTheReason) {
    struct Case {
        Plans plans;
        std::string error_log;
        std::string log_line;
    };
    const std::vector<Case> cases = {
        {{kRefused}, kRefusedAtStartText, "[MAIN] " + kRefusedAtStartText},
        {{"sleep 1500\n"},
         "Bridge spawn failed: " + no_connection_text("0.3"),
         "[MAIN] Failed to spawn sensor bridge: " + no_connection_text("0.3")},
    };
    for (const auto& c : cases) {
        ScopedLogCapture log;
        auto timings = fast_timings();
        timings.accept_deadline = 300ms;
        SupervisorRun run(c.plans, timings);
        run.run_to_end();

        EXPECT_EQ(run.app.names(),
                  concat({{"backend-status", "diagnostics-update"}, kFallbackPass}));
        EXPECT_EQ(main_lines(log), (std::vector<std::string>{
                                       "[MAIN] Found sensor bridge at: " + run.bridge_path(),
                                       c.log_line,
                                       "[MAIN] Running in sysinfo-only fallback mode",
                                   }));
        const auto diagnostics = run.payloads("diagnostics-update").at(0);
        EXPECT_EQ(diagnostics["errorLog"], c.error_log);
        EXPECT_EQ(diagnostics["bridgeFailed"], true);
        EXPECT_EQ(diagnostics["bridgeRunning"], false);
        EXPECT_EQ(diagnostics["bridgePath"], run.bridge_path()) << "the bridge was found";
        EXPECT_EQ(diagnostics["bridgeState"], "fallback");
        EXPECT_EQ(run.launches().size(), 1U);
    }
}

// The whole life of a bridge: heartbeat, discovery, readings, a closed socket, a relaunch
// that rediscovers, another closed socket and a refused relaunch. Commands run against the
// cache all along.
TEST(Supervisor, PublishesEveryBatchAndRelaunchesALostBridge) {
    ScopedLogCapture log;
    SupervisorRun run({
        "connect\nheartbeat\nsleep 50\ndiscovery\nreadings 3 20\n" + kLinger + "close\n",
        "connect\ndiscovery elevated\nreadings 2 20\n" + kLinger + "close\n",
        kRefused,
    });
    std::atomic<bool> stop{false};
    std::atomic<int> commands{0};
    std::thread reader([&] {
        while (!stop) {
            for (const char* command : {"get_sensors", "get_readings", "get_cpu_metrics",
                                        "get_diagnostics", "is_initialized"}) {
                const auto result = commandDispatcher(command, run.cache);
                ASSERT_TRUE(result);
                const auto parsed = json::parse(*result);
                if (std::string_view(command) == "get_readings") {
                    EXPECT_TRUE(parsed.empty() || parsed.size() == 11U || parsed.size() == 3U);
                }
                ++commands;
            }
        }
    });
    run.run_to_end();
    stop = true;
    reader.join();
    EXPECT_GT(commands, 0);

    EXPECT_EQ(run.app.names(), concat({
                                   {"backend-status", "diagnostics-update"},
                                   repeat(kBatch, 3),
                                   {"diagnostics-update", "diagnostics-update"},
                                   repeat(kBatch, 2),
                                   {"diagnostics-update", "diagnostics-update"},
                                   kFallbackPass,
                               }));

    const auto diagnostics = run.payloads("diagnostics-update");
    ASSERT_EQ(diagnostics.size(), 10U);
    const auto states = [&] {
        std::vector<std::string> result;
        for (const auto& record : diagnostics)
            result.push_back(record["bridgeState"]);
        return result;
    }();
    EXPECT_EQ(states, (std::vector<std::string>{"running", "running", "running", "running",
                                                "restarting", "running", "running", "running",
                                                "restarting", "fallback"}));
    EXPECT_EQ(diagnostics[4]["bridgeConnected"], false) << "the lost bridge is not shown as live";
    const auto& discovered = diagnostics[0];
    EXPECT_EQ(discovered["bridgeRunning"], true);
    EXPECT_EQ(discovered["bridgeConnected"], true);
    EXPECT_EQ(discovered["bridgeElevated"], false);
    EXPECT_EQ(discovered["bridgePath"], run.bridge_path());
    EXPECT_EQ(discovered["sensorCount"], 11);
    EXPECT_EQ(discovered["parsedTemperatureCount"], 3);
    EXPECT_TRUE(discovered["bridgePid"].is_number());
    EXPECT_EQ(discovered["errorLog"], "");
    EXPECT_TRUE(diagnostics[1]["ignoredSensorNames"].empty()) << "every sensor was reported";
    EXPECT_EQ(diagnostics[5]["bridgeElevated"], true) << "the relaunched bridge rediscovered";
    const auto& refused = diagnostics[9];
    EXPECT_EQ(refused["bridgeFailed"], true);
    EXPECT_EQ(refused["bridgeRunning"], false);
    EXPECT_EQ(refused["bridgeConnected"], false);
    EXPECT_EQ(refused["bridgeElevated"], true) << "kept from the last bridge";
    EXPECT_EQ(refused["errorLog"], kTerms.refused_on_restart);
    EXPECT_EQ(refused["sensorCount"], 11);

    const auto readings = run.payloads("sensor-readings").at(0);
    ASSERT_EQ(readings.size(), 11U);
    EXPECT_EQ(readings[0]["source"], "libreHardwareMonitor");
    const auto metrics = run.payloads("cpu-metrics").at(0);
    EXPECT_TRUE(metrics["usage"].contains("cpu-total"));
    EXPECT_EQ(metrics["usage"]["cpu-total"], metrics["usage"]["cpu-load-total"]);
    EXPECT_EQ(metrics["powerAvailable"], true);

    ASSERT_TRUE(run.cache_at_fallback);
    EXPECT_TRUE(run.cache_at_fallback->initialized);
    EXPECT_EQ(run.cache_at_fallback->sensors.size(), 11U);
    EXPECT_EQ(run.cache_at_fallback->readings.size(), 11U);
    EXPECT_EQ(run.launches().size(), 3U);

    const auto lines = main_lines(log);
    ASSERT_EQ(lines.size(), 9U) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{
                  "[MAIN] Found sensor bridge at: " + run.bridge_path(),
                  "[MAIN] Sensor bridge spawned and connected via TCP",
                  "[MAIN] Waiting for discovery (timeout: 5s)...",
                  "[MAIN] Bridge heartbeat received \u2014 scanning hardware...",
              }));
    const std::string discovery_prefix = "[MAIN] Discovery complete: 11 sensors (3 temperature) (";
    ASSERT_TRUE(lines[4].starts_with(discovery_prefix) && lines[4].ends_with("s)")) << lines[4];
    const auto seconds =
        lines[4].substr(discovery_prefix.size(), lines[4].size() - discovery_prefix.size() - 2);
    EXPECT_EQ(seconds.find_first_not_of("0123456789."), std::string::npos) << seconds;
    EXPECT_EQ(seconds.find('.'), seconds.size() - 2) << "exactly one decimal: " << seconds;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
              (std::vector<std::string>{
                  "[MAIN] Bridge disconnected (failures: 1). Restarting...",
                  "[MAIN] Bridge disconnected (failures: 1). Restarting...",
                  std::string(kTerms.refused_on_restart_log),
                  "[MAIN] Running in sysinfo-only fallback mode",
              }));
}

TEST(Supervisor, WithoutDiscoveryInTheBudgetItGoesOnWithoutSensors) {
    // A budget spent waiting through heartbeats, and one the launch alone used up. The first
    // leaves room for a launch under wine, which takes a good second.
    struct Case {
        std::chrono::milliseconds budget;
        std::string scenario;
        std::size_t heartbeat_lines;
    };
    const std::vector<Case> cases = {
        {2500ms, "connect\nheartbeat\nsleep 100\nheartbeat\nsleep 3000\n", 2},
        {0ms, "connect\nheartbeat\nsleep 100\n", 0},
    };
    for (const auto& c : cases) {
        ScopedLogCapture log;
        auto timings = fast_timings();
        timings.discovery_budget = c.budget;
        // The late discovery is ignored; the readings after it are published.
        SupervisorRun run(
            {c.scenario + "discovery\nreadings 2 20\n" + kLinger + "close\n", kRefused}, timings);
        run.run_to_end();

        EXPECT_EQ(run.app.names(), concat({{"backend-status"},
                                           repeat(kBatch, 2),
                                           {"diagnostics-update", "diagnostics-update"},
                                           kFallbackPass}))
            << "no diagnostics event when the budget runs out";
        const auto lines = main_lines(log);
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "[MAIN] Bridge heartbeat received \u2014 scanning hardware..."),
                  static_cast<long>(c.heartbeat_lines));
        EXPECT_TRUE(log.contains("[MAIN] Discovery timeout \u2014 proceeding without sensors"));
        EXPECT_EQ(run.payloads("diagnostics-update").at(0)["sensorCount"], 0);
        ASSERT_TRUE(run.cache_at_fallback);
        EXPECT_TRUE(run.cache_at_fallback->sensors.empty());
        EXPECT_EQ(run.cache_at_fallback->readings.size(), 11U);
    }
}

TEST(Supervisor, ABridgeLostOrFailingBeforeDiscoveryEndsTheThread) {
    struct Case {
        std::string scenario;
        std::string error_log;
        std::string log_line;
    };
    const std::vector<Case> cases = {
        {"connect\nheartbeat\n" + kLinger + "exit 0\n", "Bridge crashed during hardware scan",
         "[MAIN] Bridge process died during startup"},
        {"connect\nerror no sensors found\nsleep 150\n", "no sensors found",
         "[MAIN] Bridge error: no sensors found"},
        {"connect\nsend {\"type\":\"error\"}\nsleep 150\n", "", "[MAIN] Bridge error: unknown"},
    };
    for (const auto& c : cases) {
        ScopedLogCapture log;
        SupervisorRun run({c.scenario});
        run.run_to_end();

        EXPECT_EQ(run.app.names(),
                  (std::vector<std::string>{"backend-status", "diagnostics-update"}))
            << c.scenario;
        EXPECT_EQ(main_lines(log).back(), c.log_line);
        EXPECT_FALSE(run.cache_at_fallback) << "no fallback after a failed start-up wait";
        const auto state = run.state();
        EXPECT_TRUE(state.initialized);
        EXPECT_TRUE(state.sensors.empty());
        EXPECT_EQ(state.diagnostics.errorLog, c.error_log);
        EXPECT_FALSE(state.diagnostics.bridgeFailed);
        EXPECT_FALSE(state.diagnostics.bridgeRunning);
        EXPECT_FALSE(state.diagnostics.bridgeConnected);
        EXPECT_EQ(state.diagnostics.bridgeState, model::BridgeState::stopped);
        EXPECT_EQ(state.diagnostics.bridgePath, run.bridge_path()) << "the bridge was found";
        EXPECT_EQ(run.payloads("diagnostics-update").at(0)["bridgeState"], "stopped");
    }
}

TEST(Supervisor, SixEmptyWindowsInARowRestartTheBridge) {
    // Silence counts window by window; undecodable lines count one each, however fast.
    struct Case {
        std::string scenario;
        std::chrono::milliseconds main_timeout;
    };
    const std::vector<Case> cases = {
        {"connect\ndiscovery\nsleep 3000\n", 100ms},
        {"connect\ndiscovery\nsend {\"type\":}\nsend nope\nsend [1]\nsend {}\nsend \"x\"\n"
         "send {\"type\":1}\nsleep 3000\n",
         10000ms},
    };
    for (const auto& c : cases) {
        ScopedLogCapture log;
        auto timings = fast_timings();
        timings.main_receive_timeout = c.main_timeout;
        SupervisorRun run({c.scenario, kRefused}, timings);
        run.run_to_end();

        EXPECT_EQ(run.app.names(), concat({{"backend-status", "diagnostics-update",
                                            "diagnostics-update", "diagnostics-update"},
                                           kFallbackPass}));
        EXPECT_TRUE(log.contains("[MAIN] Bridge disconnected (failures: 6). Restarting..."))
            << c.scenario;
        EXPECT_EQ(run.launches().size(), 2U);
    }
}

TEST(Supervisor, FailedRelaunchesRepeatWithARisingCount) {
    ScopedLogCapture log;
    auto timings = fast_timings();
    timings.accept_deadline = 3000ms;
    SupervisorRun run({"connect\ndiscovery\n" + kLinger + "close\n", "sleep 5000\n", kRefused},
                      timings);
    run.run_to_end();

    const auto lines = main_lines(log);
    const auto first = std::find(lines.begin(), lines.end(),
                                 "[MAIN] Bridge disconnected (failures: 1). Restarting...");
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(std::vector<std::string>(first, lines.end()),
              (std::vector<std::string>{
                  "[MAIN] Bridge disconnected (failures: 1). Restarting...",
                  "[MAIN] Bridge restart failed: " + no_connection_text("3"),
                  "[MAIN] Bridge disconnected (failures: 2). Restarting...",
                  std::string(kTerms.refused_on_restart_log),
                  "[MAIN] Running in sysinfo-only fallback mode",
              }));
    EXPECT_EQ(run.app.names(),
              concat({{"backend-status", "diagnostics-update", "diagnostics-update",
                       "diagnostics-update", "diagnostics-update"},
                      kFallbackPass}))
        << "discovery, a restart announced twice, the refusal";
}

// A relaunched bridge that scans again sends heartbeats first; its discovery still has to
// be taken over, or every later batch is read against an empty sensor list.
TEST(Supervisor, ARelaunchedBridgeIsRediscoveredThroughItsHeartbeats) {
    ScopedLogCapture log;
    SupervisorRun run({
        "connect\ndiscovery\nreadings 1 0\n" + kLinger + "close\n",
        "connect\nheartbeat\nsleep 50\nheartbeat\nsend {\"type\":}\nsleep 50\n"
        "discovery elevated\nreadings 2 20\n" +
            kLinger + "close\n",
        kRefused,
    });
    run.run_to_end();

    EXPECT_EQ(run.app.names(), concat({{"backend-status", "diagnostics-update"},
                                       kBatch,
                                       {"diagnostics-update", "diagnostics-update"},
                                       repeat(kBatch, 2),
                                       {"diagnostics-update", "diagnostics-update"},
                                       kFallbackPass}))
        << "each restart is announced; the heartbeats emit nothing, the discovery behind them "
           "does";
    const auto diagnostics = run.payloads("diagnostics-update");
    ASSERT_EQ(diagnostics.size(), 8U);
    EXPECT_EQ(diagnostics[2]["bridgeState"], "restarting");
    EXPECT_EQ(diagnostics[3]["bridgeElevated"], true) << "the new bridge's discovery";
    EXPECT_EQ(diagnostics[5]["sensorCount"], 11);
    EXPECT_EQ(diagnostics[5]["parsedTemperatureCount"], 3);
    const auto metrics = run.payloads("cpu-metrics");
    ASSERT_EQ(metrics.size(), 4U) << "three batches and the fallback's pass";
    EXPECT_EQ(metrics[2]["usage"].size(), 4U);
    EXPECT_EQ(metrics[2]["clockSpeeds"].size(), 2U);
    EXPECT_EQ(metrics[2]["powerAvailable"], true);
    ASSERT_TRUE(run.cache_at_fallback);
    EXPECT_EQ(run.cache_at_fallback->sensors.size(), 11U);
}

// A relaunched bridge that never rediscovers loses none of its batches to the wait.
TEST(Supervisor, ARelaunchedBridgeWithoutDiscoveryKeepsItsBatches) {
    ScopedLogCapture log;
    SupervisorRun run({
        "connect\ndiscovery\n" + kLinger + "close\n",
        "connect\nheartbeat\nreadings 2 20\n" + kLinger + "close\n",
        kRefused,
    });
    run.run_to_end();

    EXPECT_EQ(run.app.names(),
              concat({{"backend-status", "diagnostics-update", "diagnostics-update"},
                      repeat(kBatch, 2),
                      {"diagnostics-update", "diagnostics-update"},
                      kFallbackPass}))
        << "neither the heartbeat nor the later discovery emits anything";
    ASSERT_TRUE(run.cache_at_fallback);
    EXPECT_EQ(run.cache_at_fallback->sensors.size(), 11U) << "the old list stays in the cache";
    EXPECT_EQ(run.cache_at_fallback->readings.size(), 11U);
}

// The page's retry after a failed hardware scan runs the whole start again, and only then.
TEST(Supervisor, ARetryAfterAFailedScanRunsTheStartAgain) {
    ScopedLogCapture log;
    SupervisorRun run({"connect\nerror no sensors found\nsleep 150\n",
                       "connect\ndiscovery\nreadings 2 20\n" + kLinger + "close\n", kRefused});
    int starts = 0;
    const std::function<void()> start = [&] { ++starts; };
    const auto retry = [&] { return dispatch_retry_command("retry", run.cache, start); };
    using Kind = platform::CommandReply::Kind;

    EXPECT_EQ(retry()->kind, Kind::refusal) << "nothing has stopped yet";
    run.run_to_end();
    ASSERT_EQ(run.state().diagnostics.bridgeState, model::BridgeState::stopped);

    const auto accepted = retry();
    ASSERT_EQ(accepted->kind, Kind::result) << accepted->text;
    EXPECT_EQ(json::parse(accepted->text)["bridgeState"], "starting");
    EXPECT_EQ(json::parse(accepted->text)["errorLog"], "no sensors found");
    const auto twice = retry();
    EXPECT_EQ(twice->kind, Kind::refusal);
    EXPECT_EQ(twice->text,
              "retry is only possible after the sensor bridge stopped during its hardware scan "
              "(the bridge is starting)");
    EXPECT_EQ(starts, 1);

    run.run_to_end();
    EXPECT_EQ(
        run.app.names(),
        concat({{"backend-status", "diagnostics-update", "backend-status", "diagnostics-update"},
                repeat(kBatch, 2),
                {"diagnostics-update", "diagnostics-update"},
                kFallbackPass}));
    ASSERT_TRUE(run.cache_at_fallback);
    EXPECT_EQ(run.cache_at_fallback->sensors.size(), 11U);
    EXPECT_EQ(retry()->kind, Kind::refusal) << "not from the fallback";
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(dispatch_retry_command("retry_now", run.cache, start));
}

TEST(Supervisor, ARetryWhoseThreadCannotStartStaysStopped) {
    const auto cache = model::make_sensor_cache();
    cache->with_lock([](model::SensorCache& state) {
        state.diagnostics.bridgeState = model::BridgeState::stopped;
    });
    const auto reply = dispatch_retry_command("retry", cache, [] {
        throw std::runtime_error("cannot start the sensor thread: out of threads");
    });
    EXPECT_EQ(reply->kind, platform::CommandReply::Kind::failure);
    EXPECT_EQ(reply->text, "Cannot retry: cannot start the sensor thread: out of threads");
    EXPECT_EQ(
        cache->with_lock([](model::SensorCache& state) { return state.diagnostics.bridgeState; }),
        model::BridgeState::stopped);
}

}  // namespace
}  // namespace calidra::core
