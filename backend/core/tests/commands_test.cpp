#include "core/commands.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace calidra::core {
namespace {

using model::SensorCache;

TEST(Commands, FreshCacheAnswersItsInitialValues) {
    const auto cache = model::make_sensor_cache();
    EXPECT_EQ(commandDispatcher("is_initialized", cache), "false");
    EXPECT_EQ(commandDispatcher("get_sensors", cache), "[]");
    EXPECT_EQ(commandDispatcher("get_readings", cache), "[]");
    EXPECT_EQ(commandDispatcher("get_cpu_metrics", cache),
              R"({"clockSpeeds":{},"usage":{},"packagePower":0.0,"powerAvailable":false})");
    EXPECT_EQ(commandDispatcher("get_diagnostics", cache),
              R"({"bridgeRunning":false,"bridgeConnected":false,"bridgeElevated":false,)"
              R"("bridgeFailed":false,"bridgePath":"","sensorCount":0,"lastRefresh":0,)"
              R"("rawSensorNames":[],"hardwareList":[],"errorLog":"Initializing...",)"
              R"("rawSensorCount":0,"parsedTemperatureCount":0,"ignoredSensorNames":[],)"
              R"("bridgePid":null,"lastPayloadTimestamp":null,"jsonParseErrors":0,)"
              R"("bridgeState":"starting"})");
}

TEST(Commands, AnswerWhatTheCacheHolds) {
    const auto cache = model::make_sensor_cache();
    cache->with_lock([](SensorCache& state) {
        state.initialized = true;
        state.sensors.push_back({"a", "A", "CPU", "active", model::SensorType::load,
                                 model::SensorSource::sysinfo, "Chip"});
    });
    EXPECT_EQ(commandDispatcher("is_initialized", cache), "true");
    EXPECT_EQ(commandDispatcher("get_sensors", cache),
              R"([{"id":"a","name":"A","category":"CPU","status":"active","sensorType":"load",)"
              R"("source":"sysinfo","hardwareName":"Chip"}])");
}

TEST(Commands, NamesMatchExactlyAndUnknownOnesTouchNothing) {
    const auto cache = model::make_sensor_cache();
    for (const char* name : {"Get_Sensors", "get_sensors ", " get_sensors", "get_sensor",
                             "GET_READINGS", "", "get_sensors\n", "quit"}) {
        EXPECT_EQ(commandDispatcher(name, cache), std::nullopt) << '"' << name << '"';
    }
    cache->with_lock([](SensorCache& state) {
        EXPECT_FALSE(state.initialized);
        EXPECT_EQ(state.diagnostics, SensorCache::initial_diagnostics());
    });
}

// A writer replaces whole batches under the lock while readers run commands: no reader
// may ever see readings from two batches at once.
TEST(Commands, ConcurrentReadersNeverSeeAHalfReplacedBatch) {
    const auto cache = model::make_sensor_cache();
    constexpr int kBatchSize = 50;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (std::uint64_t batch = 1; !stop; ++batch) {
            std::vector<model::SensorReading> readings;
            for (int i = 0; i < kBatchSize; ++i) {
                readings.push_back({"s" + std::to_string(i), 1.5, batch, model::Confidence::high,
                                    model::SensorSource::sysinfo});
            }
            cache->with_lock([&](SensorCache& state) { state.readings = std::move(readings); });
        }
    });
    auto reader = [&] {
        for (int round = 0; round < 300; ++round) {
            const auto text = commandDispatcher("get_readings", cache);
            ASSERT_TRUE(text.has_value());
            std::set<std::string> batches;
            int count = 0;
            constexpr std::string_view kKey = "\"timestamp\":";
            for (auto at = text->find(kKey); at != std::string::npos; at = text->find(kKey, at)) {
                at += kKey.size();
                batches.insert(text->substr(at, text->find(',', at) - at));
                ++count;
            }
            ASSERT_LE(batches.size(), 1U) << *text;
            ASSERT_TRUE(count == 0 || count == kBatchSize);
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    first.join();
    second.join();
    stop = true;
    writer.join();
}

}  // namespace
}  // namespace calidra::core
