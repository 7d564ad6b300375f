#include "bridge/message_interpretation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "bridge/bridge_connection.hpp"
#include "common/ascii_case_folding.hpp"
#include "common/clock.hpp"

namespace calidra::bridge {
namespace {

using base::ScopedLogCapture;
using model::SensorType;
using protocol::BridgeHardwareInfo;
using protocol::BridgeMessage;
using protocol::BridgeReading;
using protocol::BridgeSensorInfo;

base::Timings no_close_pause() {
    base::Timings timings;
    timings.close_pause = std::chrono::milliseconds(0);
    return timings;
}

// A connection whose channel and socket are never used: its diagnostics say only what its
// construction and decoded lines left in it.
struct DetachedConnection {
    std::pair<LineSender, LineReceiver> channel = make_line_channel();
    BridgeConnection connection{"/opt/calidra/Calidra.SensorBridge", std::move(channel.second),
                                platform::TcpStream(), no_close_pause(), TrafficLogPolicy{}};
};

// The diagnostics' fields that the interpreter fills.
model::BridgeDiagnostics described(const MessageInterpreter& interpreter,
                                   const std::unordered_set<std::string>* reported_ids = nullptr) {
    model::BridgeDiagnostics diagnostics;
    interpreter.describe(diagnostics, reported_ids);
    return diagnostics;
}

BridgeSensorInfo sensor(std::string id, std::string name, std::string type,
                        std::string category = "CPU") {
    return {std::move(id), std::move(name), std::move(type), "Ryzen 9", std::move(category)};
}

BridgeMessage discovery(std::vector<BridgeSensorInfo> sensors) {
    BridgeMessage message;
    message.type = "discovery";
    message.sensors = std::move(sensors);
    return message;
}

BridgeReading reading(std::string id, double value, std::string type) {
    return {std::move(id), value, std::move(type)};
}

TEST(SensorTypeMapping, MatchesEveryLetterCaseAndDefaultsToLevel) {
    const std::vector<std::pair<std::string, SensorType>> known = {
        {"temperature", SensorType::temperature},
        {"Temperature", SensorType::temperature},
        {"TEMPERATURE", SensorType::temperature},
        {"tEmPeRaTuRe", SensorType::temperature},
        {"Fan", SensorType::fan},
        {"POWER", SensorType::power},
        {"Clock", SensorType::clock},
        {"Load", SensorType::load},
        {"Voltage", SensorType::voltage},
        {"Throughput", SensorType::throughput},
        {"Data", SensorType::data},
        {"SmallData", SensorType::smallData},
        {"SMALLDATA", SensorType::smallData},
        {"Factor", SensorType::factor},
        {"Level", SensorType::level},
        // KELVIN SIGN lower-cases to an ASCII "k".
        {"CLOC\xE2\x84\xAA", SensorType::clock},
    };
    ScopedLogCapture log;
    for (const auto& [text, type] : known)
        EXPECT_EQ(map_sensor_type(text), type) << text;
    EXPECT_TRUE(log.lines().empty());

    for (const std::string text : {"Humidity", "", " temperature", "temperature\xC3\xA9",
                                   "TEMPERATURE\xC4\xB0", "Temperatur\xC3\x89"}) {
        EXPECT_EQ(map_sensor_type(text), SensorType::level) << text;
        EXPECT_TRUE(
            log.contains("[SENSORS] Unknown sensor type '" + text + "', defaulting to Level"));
    }
}

TEST(SensorTypeMapping, CaseFoldingLowersOnlyWhatCanMeetAscii) {
    EXPECT_EQ(common::lowercase_for_ascii_match("CPU Total"), "cpu total");
    EXPECT_EQ(common::lowercase_for_ascii_match("PAC\xE2\x84\xAA"
                                                "AGE"),
              "package");
    EXPECT_EQ(common::lowercase_for_ascii_match("\xC4\xB0"), "i\xCC\x87");
    EXPECT_EQ(common::lowercase_for_ascii_match("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
}

TEST(Discovery, ReplacesSensorsAndHardwareAndReportsTemperatures) {
    ScopedLogCapture log;
    MessageInterpreter interpreter;
    auto message = discovery({sensor("t1", "CPU Package", "Temperature"),
                              sensor("f1", "GPU Fan", "fan", "GPU"),
                              sensor("t2", "Composite", "TEMPERATURE", "Storage"),
                              sensor("h1", "Humidity", "Humidity", "Other")});
    message.hardware = {{"Ryzen 9", "Cpu"}, {"RTX", "GpuNvidia"}};
    message.isElevated = true;
    interpreter.apply_discovery(message);

    const auto& sensors = interpreter.sensors();
    ASSERT_EQ(sensors.size(), 4U);
    EXPECT_EQ(sensors[0],
              (model::SensorInfo{"t1", "CPU Package", "CPU", "active", SensorType::temperature,
                                 model::SensorSource::libreHardwareMonitor, "Ryzen 9"}));
    EXPECT_EQ(sensors[1].sensorType, SensorType::fan);
    EXPECT_EQ(sensors[3].sensorType, SensorType::level);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[SENSORS] Bridge elevated (Administrator): true",
                               "[SENSORS] Unknown sensor type 'Humidity', defaulting to Level",
                               "[SENSORS] Discovery: 4 total sensors, 2 temperature sensors",
                               "[SENSORS]   TEMP [Temperature] [CPU] CPU Package  (id=t1)",
                               "[SENSORS]   TEMP [Temperature] [Storage] Composite  (id=t2)",
                           }));
    const auto diagnostics = described(interpreter);
    EXPECT_TRUE(diagnostics.bridgeElevated);
    EXPECT_EQ(diagnostics.hardwareList,
              (std::vector<std::string>{"Ryzen 9 (Cpu)", "RTX (GpuNvidia)"}));
    EXPECT_EQ(diagnostics.parsedTemperatureCount, 2U);
}

TEST(Discovery, WithoutListsChangesOnlyElevation) {
    MessageInterpreter interpreter;
    auto first = discovery({sensor("t1", "CPU Package", "Temperature")});
    first.hardware = {BridgeHardwareInfo{"Ryzen 9", "Cpu"}};
    first.isElevated = true;
    interpreter.apply_discovery(first);

    ScopedLogCapture log;
    BridgeMessage bare;
    bare.type = "discovery";
    bare.isElevated = false;
    interpreter.apply_discovery(bare);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[SENSORS] Bridge elevated (Administrator): false"});
    EXPECT_EQ(interpreter.sensors().size(), 1U);
    EXPECT_EQ(described(interpreter).hardwareList.size(), 1U);
    EXPECT_FALSE(described(interpreter).bridgeElevated);
}

TEST(Discovery, WithoutTemperatureSensorsWarns) {
    for (const auto& sensors : {std::vector<BridgeSensorInfo>{sensor("l1", "CPU Total", "Load")},
                                std::vector<BridgeSensorInfo>{}}) {
        ScopedLogCapture log;
        MessageInterpreter interpreter;
        interpreter.apply_discovery(discovery(sensors));
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{
                      "[SENSORS] Discovery: " + std::to_string(sensors.size()) +
                          " total sensors, 0 temperature sensors",
                      "[SENSORS] WARNING: No temperature sensors found in discovery!",
                      "[SENSORS] This may indicate a permissions issue (run as Administrator)",
                      "[SENSORS] or an unsupported CPU model.",
                  }));
    }
}

struct MetricsCase {
    const char* name;
    std::vector<BridgeReading> readings;
    std::map<std::string, double> usage;
    std::map<std::string, double> clocks;
    double package_power;
    bool power_available;
};

template <typename Map>
std::map<std::string, double> sorted(const Map& map) {
    return {map.begin(), map.end()};
}

TEST(Readings, CpuMetricsFollowTheCpuSensorsOfTheLastDiscovery) {
    MessageInterpreter interpreter;
    interpreter.apply_discovery(discovery({
        sensor("total", "CPU Total", "Load"),
        sensor("core1", "CPU Core #1", "Load"),
        sensor("core2", "CPU Core #2", "Load"),
        sensor("clock1", "CPU Core #1", "Clock"),
        sensor("pkg", "CPU Package", "Power"),
        sensor("cores", "CPU Cores", "Power"),
        sensor("gpu-load", "GPU Core", "Load", "GPU"),
        sensor("lower", "CPU Core #3", "Load", "cpu"),
        sensor("cpu-total", "Bridge Total", "Load"),
    }));
    const std::vector<MetricsCase> cases = {
        {"total sensor wins over the core average",
         {reading("total", 33, "Load"), reading("core1", 30, "load"), reading("core2", 50, "LOAD")},
         {{"total", 33}, {"core1", 30}, {"core2", 50}, {"cpu-total", 33}},
         {},
         0,
         false},
        {"core average without a total sensor",
         {reading("core1", 30, "Load"), reading("core2", 50, "Load")},
         {{"core1", 30}, {"core2", 50}, {"cpu-total", 40}},
         {},
         0,
         false},
        {"total only: no cpu-total entry",
         {reading("total", 12, "Load")},
         {{"total", 12}},
         {},
         0,
         false},
        {"a later total replaces an earlier one",
         {reading("total", 10, "Load"), reading("core1", 30, "Load"), reading("total", 20, "Load")},
         {{"total", 20}, {"core1", 30}, {"cpu-total", 20}},
         {},
         0,
         false},
        {"clocks and package power; other power and other categories ignored",
         {reading("clock1", 4200, "Clock"), reading("pkg", 65.5, "Power"),
          reading("cores", 40, "Power"), reading("gpu-load", 99, "Load"),
          reading("lower", 70, "Load"), reading("unknown", 5, "Load")},
         {},
         {{"clock1", 4200}},
         65.5,
         true},
        {"a cpu-total sensor keeps its own value",
         {reading("cpu-total", 77, "Load"), reading("core1", 10, "Load")},
         {{"cpu-total", 77}, {"core1", 10}},
         {},
         0,
         false},
        {"a reading typed other than its sensor counts by its own type",
         {reading("core1", 3000, "Clock")},
         {},
         {{"core1", 3000}},
         0,
         false},
        {"empty batch", {}, {}, {}, 0, false},
    };
    for (const auto& c : cases) {
        const auto batch = interpreter.interpret_readings(c.readings);
        EXPECT_EQ(sorted(batch.metrics.usage), c.usage) << c.name;
        EXPECT_EQ(sorted(batch.metrics.clockSpeeds), c.clocks) << c.name;
        EXPECT_EQ(batch.metrics.packagePower, c.package_power) << c.name;
        EXPECT_EQ(batch.metrics.powerAvailable, c.power_available) << c.name;
        EXPECT_EQ(batch.readings.size(), c.readings.size()) << c.name;
    }
}

TEST(Readings, EveryReadingIsPassedOnWithOneBatchTime) {
    ScopedLogCapture log;
    MessageInterpreter interpreter;
    const auto before = common::unix_millis_now();
    const auto batch = interpreter.interpret_readings(
        {reading("never-discovered", 1500, "Fan"), reading("x", -3.25, "Humidity")});
    ASSERT_EQ(batch.readings.size(), 2U);
    EXPECT_EQ(batch.readings[0].sensorId, "never-discovered");
    EXPECT_EQ(batch.readings[0].temperature, 1500.0);
    EXPECT_EQ(batch.readings[1].temperature, -3.25);
    EXPECT_EQ(batch.readings[0].timestamp, batch.readings[1].timestamp);
    EXPECT_GE(batch.readings[0].timestamp, before);
    EXPECT_EQ(batch.readings[0].confidence, model::Confidence::high);
    EXPECT_EQ(batch.readings[0].source, model::SensorSource::libreHardwareMonitor);
    EXPECT_TRUE(batch.metrics.usage.empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "[SENSORS] Unknown sensor type 'Humidity', defaulting to Level"});
}

TEST(Diagnostics, DescribeTheConnectionAndItsDiscovery) {
    DetachedConnection bridge;
    MessageInterpreter interpreter;
    auto message = discovery({sensor("a", "CPU Package", "Temperature"),
                              sensor("b", "GPU Core", "Temperature", "GPU"),
                              sensor("c", "GPU Fan", "Fan", "GPU")});
    message.hardware = {BridgeHardwareInfo{"RTX", "GpuNvidia"}};
    interpreter.apply_discovery(message);

    const auto before = common::unix_millis_now();
    auto plain = bridge.connection.diagnostics();
    interpreter.describe(plain);
    EXPECT_TRUE(plain.bridgeRunning);
    EXPECT_TRUE(plain.bridgeConnected);
    EXPECT_FALSE(plain.bridgeElevated);
    EXPECT_FALSE(plain.bridgeFailed);
    EXPECT_EQ(plain.bridgePath, "/opt/calidra/Calidra.SensorBridge");
    EXPECT_EQ(plain.sensorCount, 3U);
    EXPECT_EQ(plain.rawSensorCount, 3U);
    EXPECT_EQ(plain.parsedTemperatureCount, 2U);
    EXPECT_GE(plain.lastRefresh, before);
    EXPECT_EQ(plain.rawSensorNames,
              (std::vector<std::string>{"CPU Package", "GPU Core", "GPU Fan"}));
    EXPECT_EQ(plain.hardwareList, std::vector<std::string>{"RTX (GpuNvidia)"});
    EXPECT_TRUE(plain.ignoredSensorNames.empty());
    EXPECT_EQ(plain.errorLog, "");
    EXPECT_EQ(plain.bridgePid, std::nullopt);
    EXPECT_EQ(plain.lastPayloadTimestamp, std::nullopt);
    EXPECT_EQ(plain.jsonParseErrors, 0U);

    const std::unordered_set<std::string> all = {"a", "b", "c"}, one = {"b"}, none;
    EXPECT_TRUE(described(interpreter, &all).ignoredSensorNames.empty());
    EXPECT_EQ(described(interpreter, &one).ignoredSensorNames,
              (std::vector<std::string>{"[CPU] CPU Package (a)", "[GPU] GPU Fan (c)"}));
    EXPECT_EQ(described(interpreter, &none).ignoredSensorNames.size(), 3U);
}

}  // namespace
}  // namespace calidra::bridge
