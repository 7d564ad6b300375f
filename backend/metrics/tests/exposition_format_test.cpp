/*
 * Tests format_exposition on hand-built snapshots: the exact text and order of sensor families,
 * bridge health, counters and build info; each sensor type's conversion to a base unit; which
 * readings are left out; label escaping and UTF-8 repair; the bridge_up rule; and acceptance by
 * promtool. Helpers fill in default labels and the fixed clock kNow, so each test states only what
 * it varies.
 */
#include "metrics/exposition_format.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "metrics/tests/promtool.hpp"

namespace calidra::metrics {
namespace {

using model::SensorInfo;
using model::SensorReading;
using model::SensorType;

// This is both the snapshot's taken_at and the default reading time, so a reading at kNow is zero
// milliseconds old.
constexpr std::uint64_t kNow = 1'765'800'000'000;
// Every test formats with these settings, so the 3000 ms cut-offs checked below are measured
// against a 1000 ms reading interval.
const ExpositionSettings kSettings{.reading_interval = std::chrono::milliseconds(1000),
                                   .version = "1.2.3"};

// The defaults produce the labels name="Sensor", hardware="Board" and category="Motherboard" that
// the expected lines spell out. The status is always "active" and the source is always
// libreHardwareMonitor.
SensorInfo sensor(std::string id, SensorType type, std::string name = "Sensor",
                  std::string hardware = "Board", std::string category = "Motherboard") {
    return {std::move(id),
            std::move(name),
            std::move(category),
            "active",
            type,
            model::SensorSource::libreHardwareMonitor,
            std::move(hardware)};
}

SensorReading reading(std::string id, double value, std::uint64_t timestamp = kNow) {
    return {std::move(id), value, timestamp};
}

// Health is left at its defaults, a disconnected bridge with no payload, so bridge_up is 0 unless
// a test sets it.
MetricsSnapshot snapshot_of(std::vector<SensorInfo> sensors, std::vector<SensorReading> readings) {
    MetricsSnapshot snapshot;
    snapshot.sensors = std::move(sensors);
    snapshot.readings = std::move(readings);
    snapshot.taken_at = kNow;
    return snapshot;
}

// The leading newline lets a match at the very start count as a whole line. The trailing newline
// stops "calidra_bridge_up 1" from matching a longer line such as "calidra_bridge_up 10".
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Pins the whole output byte for byte: sensor families first, then the bridge health gauges and
// counters, with build_info last. The load of 42.5 is printed as 0.425, and 55.0 is printed
// without decimals.
TEST(ExpositionFormat, WritesFamiliesThenHealthThenBuild) {
    auto snapshot =
        snapshot_of({sensor("cpu-temp", SensorType::temperature, "CPU Package", "Fake CPU", "CPU"),
                     sensor("cpu-load", SensorType::load, "CPU Total", "Fake CPU", "CPU")},
                    {reading("cpu-temp", 55.0), reading("cpu-load", 42.5)});
    // The last payload is 200 ms old, within the limit, so bridge_up is 1. Fallback mode stays 0
    // because the counters leave it unset.
    snapshot.health = {.bridge_connected = true,
                       .bridge_elevated = true,
                       .last_payload_timestamp = kNow - 200,
                       .parse_errors = 2,
                       .counters = {.bridge_restarts = 1, .reading_batches = 17}};

    EXPECT_EQ(
        format_exposition(snapshot, kSettings),
        R"(# HELP calidra_sensor_temperature_celsius Temperature measured by a sensor, in degrees Celsius.
# TYPE calidra_sensor_temperature_celsius gauge
calidra_sensor_temperature_celsius{sensor="cpu-temp",name="CPU Package",hardware="Fake CPU",category="CPU"} 55
# HELP calidra_sensor_load_ratio Load, from 0 (idle) to 1 (fully busy).
# TYPE calidra_sensor_load_ratio gauge
calidra_sensor_load_ratio{sensor="cpu-load",name="CPU Total",hardware="Fake CPU",category="CPU"} 0.425
# HELP calidra_bridge_up Whether the sensor bridge is connected and sent data lately (1) or not (0).
# TYPE calidra_bridge_up gauge
calidra_bridge_up 1
# HELP calidra_bridge_elevated Whether the sensor bridge runs with administrator rights.
# TYPE calidra_bridge_elevated gauge
calidra_bridge_elevated 1
# HELP calidra_fallback_mode Whether readings come from the CPU-only fallback instead of the bridge.
# TYPE calidra_fallback_mode gauge
calidra_fallback_mode 0
# HELP calidra_bridge_restarts_total Relaunches of the sensor bridge.
# TYPE calidra_bridge_restarts_total counter
calidra_bridge_restarts_total 1
# HELP calidra_bridge_parse_errors_total Lines from the sensor bridge that could not be decoded; counted per bridge process.
# TYPE calidra_bridge_parse_errors_total counter
calidra_bridge_parse_errors_total 2
# HELP calidra_readings_batches_total Batches of readings published.
# TYPE calidra_readings_batches_total counter
calidra_readings_batches_total 17
# HELP calidra_build_info The running build; always 1.
# TYPE calidra_build_info gauge
calidra_build_info{version="1.2.3"} 1
)");
}

// A clock value is multiplied by 1e6 (4200.5 → 4200500000) and load is divided by 100 (0.1 →
// 0.001). Data is multiplied by 1e9 (1.5 → 1.5e+09, showing the switch to exponent form),
// smallData by 2^20 (512 → 536870912), and the other kinds pass through unchanged.
TEST(ExpositionFormat, ConvertsEveryKindToItsBaseUnit) {
    struct Case {
        SensorType type;
        double value;
        std::string family;
        std::string exposed;
    };
    const Case cases[] = {
        {SensorType::temperature, -12.25, "calidra_sensor_temperature_celsius", "-12.25"},
        {SensorType::fan, 1450, "calidra_sensor_fan_speed_rpm", "1450"},
        {SensorType::power, 65.5, "calidra_sensor_power_watts", "65.5"},
        {SensorType::clock, 4200.5, "calidra_sensor_clock_hertz", "4200500000"},
        {SensorType::load, 100, "calidra_sensor_load_ratio", "1"},
        {SensorType::load, 0.1, "calidra_sensor_load_ratio", "0.001"},
        {SensorType::voltage, 1.35, "calidra_sensor_voltage_volts", "1.35"},
        {SensorType::throughput, 2048, "calidra_sensor_throughput_bytes_per_second", "2048"},
        {SensorType::data, 1.5, "calidra_sensor_data_bytes", "1.5e+09"},
        {SensorType::smallData, 512, "calidra_sensor_data_bytes", "536870912"},
        {SensorType::factor, 0.97, "calidra_sensor_factor", "0.97"},
        {SensorType::level, 80, "calidra_sensor_level", "80"},
    };
    // Checking both the TYPE header and the sample line means a correct number under the wrong
    // family still fails.
    for (const auto& c : cases) {
        const auto text = format_exposition(
            snapshot_of({sensor("s", c.type)}, {reading("s", c.value)}), kSettings);
        EXPECT_TRUE(has_line(text, "# TYPE " + c.family + " gauge")) << text;
        EXPECT_TRUE(has_line(text, c.family +
                                       R"({sensor="s",name="Sensor",hardware="Board",)"
                                       R"(category="Motherboard"} )" +
                                       c.exposed))
            << text;
    }
}

// Both kinds of data amount go to one family with one header: a second header for the
// same name would make Prometheus refuse the scrape.
TEST(ExpositionFormat, DataAmountsShareOneFamily) {
    const auto text = format_exposition(
        snapshot_of({sensor("read", SensorType::data), sensor("vram", SensorType::smallData)},
                    {reading("read", 2), reading("vram", 1)}),
        kSettings);
    // find and rfind return the same position only when the header occurs at most once.
    EXPECT_EQ(text.find("# TYPE calidra_sensor_data_bytes"),
              text.rfind("# TYPE calidra_sensor_data_bytes"));
    EXPECT_NE(text.find(R"(sensor="read")"), std::string::npos);
    EXPECT_NE(text.find(R"(sensor="vram")"), std::string::npos);
}

// A reading is written only if it is at most 3000 ms old, finite, for a known sensor and the first
// for its id. So at-limit stays, while stale (3001 ms), NaN, infinity and the unknown id are
// dropped, and only the first twice reading, 44, appears.
TEST(ExpositionFormat, ReportsOnlyCurrentReadingsOfKnownSensorsOnce) {
    const auto text = format_exposition(
        snapshot_of(
            {sensor("fresh", SensorType::temperature), sensor("at-limit", SensorType::temperature),
             sensor("stale", SensorType::temperature), sensor("no-value", SensorType::temperature),
             sensor("infinite", SensorType::temperature), sensor("twice", SensorType::temperature)},
            {reading("fresh", 40), reading("at-limit", 41, kNow - 3000),
             reading("stale", 42, kNow - 3001),
             reading("no-value", std::numeric_limits<double>::quiet_NaN()),
             reading("infinite", std::numeric_limits<double>::infinity()), reading("unknown", 43),
             reading("twice", 44), reading("twice", 45)}),
        kSettings);
    EXPECT_NE(text.find(R"(sensor="fresh")"), std::string::npos);
    EXPECT_NE(text.find(R"(sensor="at-limit")"), std::string::npos);
    for (const auto* left_out : {"stale", "no-value", "infinite", "unknown"})
        EXPECT_EQ(text.find("sensor=\"" + std::string(left_out) + "\""), std::string::npos)
            << left_out;
    EXPECT_NE(
        text.find(R"(sensor="twice",name="Sensor",hardware="Board",category="Motherboard"} 44)"),
        std::string::npos);
    // No other sample in this output ends in 45, so this rules out the second twice reading under
    // any labels.
    EXPECT_EQ(text.find("} 45\n"), std::string::npos);
    // Without any current reading no sensor family is written at all.
    EXPECT_EQ(format_exposition(snapshot_of({sensor("stale", SensorType::fan)},
                                            {reading("stale", 900, kNow - 60'000)}),
                                kSettings)
                  .find("calidra_sensor_"),
              std::string::npos);
}

// Backslash, double quote and newline are escaped, and valid multi-byte UTF-8 passes through
// unchanged. Each invalid byte (the 0xC3 not followed by a continuation byte, and the 0xFF)
// becomes U+FFFD, encoded EF BF BD, and an empty label stays empty. The same raw text goes into
// name, hardware and category, so one expected string checks all three.
TEST(ExpositionFormat, EscapesLabelValuesAndRepairsInvalidUtf8) {
    struct Case {
        std::string raw;
        std::string exposed;
    };
    const Case cases[] = {
        {R"(Fan "Rear")", R"(Fan \"Rear\")"},
        {R"(C:\Sensors\1)", R"(C:\\Sensors\\1)"},
        {"first\nsecond", R"(first\nsecond)"},
        {"Température ° Kühler", "Température ° Kühler"},
        {"bad \xC3( and \xFF end", "bad \xEF\xBF\xBD( and \xEF\xBF\xBD end"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto text = format_exposition(
            snapshot_of({sensor("id", SensorType::fan, c.raw, c.raw, c.raw)}, {reading("id", 1)}),
            kSettings);
        const auto expected = "name=\"" + c.exposed + "\",hardware=\"" + c.exposed +
                              "\",category=\"" + c.exposed + "\"} 1\n";
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
}

// Up requires a connected bridge and a recent payload: 2999 ms old is up, 3001 ms is down, and a
// payload 50 ms in the future still counts. A missing payload or a disconnected bridge is always
// down.
TEST(ExpositionFormat, BridgeIsUpOnlyWhenConnectedAndHeardFromLately) {
    struct Case {
        bool connected;
        std::optional<std::uint64_t> last_payload;
        bool up;
    };
    const Case cases[] = {
        {true, kNow - 2999, true},   {true, kNow + 50, true},   {true, kNow - 3001, false},
        {true, std::nullopt, false}, {false, kNow - 10, false},
    };
    for (const auto& c : cases) {
        auto snapshot = snapshot_of({}, {});
        snapshot.health.bridge_connected = c.connected;
        snapshot.health.last_payload_timestamp = c.last_payload;
        const auto text = format_exposition(snapshot, kSettings);
        EXPECT_TRUE(has_line(text, c.up ? "calidra_bridge_up 1" : "calidra_bridge_up 0")) << text;
    }
}

// Prometheus' own checker, on output with every kind of awkward label and every family.
TEST(ExpositionFormat, PassesPromtoolsCheck) {
    std::vector<SensorInfo> sensors;
    std::vector<SensorReading> readings;
    const std::string awkward[] = {R"(Fan "Rear")", R"(C:\Sensors\)", "a\nb", "Kühler 温度",
                                   "bad \xC3( \xFF"};
    // Casts every integer from 0 to level into a SensorType, so each kind gets a family. The five
    // awkward names repeat across the eleven kinds, and each value 10 + type is distinct.
    for (int type = 0; type <= static_cast<int>(SensorType::level); ++type) {
        const auto id = "sensor-" + std::to_string(type);
        const auto& name = awkward[static_cast<std::size_t>(type) % std::size(awkward)];
        sensors.push_back(sensor(id, static_cast<SensorType>(type), name, name, name));
        readings.push_back(reading(id, 10.0 + type));
    }
    auto snapshot = snapshot_of(sensors, readings);
    // Fallback mode is switched on so promtool also checks the health lines with it set.
    snapshot.health.counters.fallback_mode = true;

    // Passes only if promtool exits with status 0 and prints nothing, so a warning fails the test
    // as surely as an error.
    const auto verdict = testing::promtool_check_metrics(format_exposition(snapshot, kSettings));
    EXPECT_EQ(verdict.status, 0) << "promtool (installed by scripts/bootstrap) says:\n"
                                 << verdict.output;
    EXPECT_EQ(verdict.output, "");
}

}  // namespace
}  // namespace calidra::metrics
