#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/json_text.hpp"
#include "model/records_json.hpp"

namespace calidra::model {
namespace {

using common::append_json_number;
using common::append_json_string;

std::string number_text(double value) {
    std::string out;
    append_json_number(out, value);
    return out;
}

std::string string_text(std::string_view value) {
    std::string out;
    append_json_string(out, value);
    return out;
}

TEST(JsonEncoding, Numbers) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {45.0, "45.0"},         {1200.0, "1200.0"},
        {0.0, "0.0"},           {-0.0, "-0.0"},
        {-12.0, "-12.0"},       {0.1, "0.1"},
        {45.25, "45.25"},       {1.0 / 3.0, "0.3333333333333333"},
        {2096.005, "2096.005"}, {std::nan(""), "null"},
        {kInfinity, "null"},    {-kInfinity, "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(JsonEncoding, ExtremeNumbersReadBackExactly) {
    for (double value :
         {1e21, 1e300, 5e-324, 1e-7, 123456789012345678.0, std::numeric_limits<double>::max()}) {
        const auto text = number_text(value);
        EXPECT_EQ(nlohmann::json::parse(text).get<double>(), value) << text;
    }
}

TEST(JsonEncoding, Strings) {
    const struct {
        std::string value;
        const char* text;
    } cases[] = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\bridge", R"("C:\\bridge")"},
        {"a/b", R"("a/b")"},
        {"line\nnext\ttab\rret\bback\fform", R"("line\nnext\ttab\rret\bback\fform")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
        {"25 °C — ✓ 😀", "\"25 °C — ✓ 😀\""},
        // Ill-formed UTF-8 is repaired, one U+FFFD per maximal bad subsequence.
        {"bad\xff", "\"bad\xEF\xBF\xBD\""},
        {"cut\xe2\x82", "\"cut\xEF\xBF\xBD\""},
        {"\xc0\xaf", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong slash
        {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
        {"\xf4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"ok\xe2\x82\xac\"\xff", "\"ok\xe2\x82\xac\\\"\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(string_text(c.value), c.text) << c.value;
}

TEST(JsonEncoding, RecordsKeepKeyOrderAndNulls) {
    EXPECT_EQ(to_json(SensorReading{"fan-1", std::nan(""), 1700000000000, Confidence::none,
                                    SensorSource::unavailable}),
              R"({"sensorId":"fan-1","temperature":null,"timestamp":1700000000000,)"
              R"("confidence":"none","source":"unavailable"})");
    EXPECT_EQ(to_json(SensorInfo{"gpu-fan", "GPU \"Fan\"", "GPU", "active", SensorType::smallData,
                                 SensorSource::acpiThermalZone, "Radeon"}),
              R"({"id":"gpu-fan","name":"GPU \"Fan\"","category":"GPU","status":"active",)"
              R"("sensorType":"smallData","source":"acpiThermalZone","hardwareName":"Radeon"})");

    BridgeDiagnostics diagnostics;
    diagnostics.bridgeRunning = true;
    diagnostics.sensorCount = 2;
    diagnostics.rawSensorNames = {"CPU Package", "GPU Core"};
    diagnostics.errorLog = "JSON parse error: x\n";
    diagnostics.bridgePid = 4294967295U;
    diagnostics.lastPayloadTimestamp = 18446744073709551615ULL;
    EXPECT_EQ(to_json(diagnostics),
              R"({"bridgeRunning":true,"bridgeConnected":false,"bridgeElevated":false,)"
              R"("bridgeFailed":false,"bridgePath":"","sensorCount":2,"lastRefresh":0,)"
              R"("rawSensorNames":["CPU Package","GPU Core"],"hardwareList":[],)"
              R"("errorLog":"JSON parse error: x\n","rawSensorCount":0,)"
              R"("parsedTemperatureCount":0,"ignoredSensorNames":[],"bridgePid":4294967295,)"
              R"("lastPayloadTimestamp":18446744073709551615,"jsonParseErrors":0,)"
              R"("bridgeState":"starting"})");
}

TEST(JsonEncoding, EveryEnumerationValueHasItsName) {
    const std::vector<std::string> types = {"temperature", "fan",     "power",      "clock",
                                            "load",        "voltage", "throughput", "data",
                                            "smallData",   "factor",  "level"};
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(json_name(static_cast<SensorType>(i)), types[i]);
    }
    EXPECT_EQ(json_name(SensorSource::libreHardwareMonitor), "libreHardwareMonitor");
    EXPECT_EQ(json_name(SensorSource::openHardwareMonitor), "openHardwareMonitor");
    EXPECT_EQ(json_name(SensorSource::sysinfo), "sysinfo");
    EXPECT_EQ(json_name(Confidence::medium), "medium");
}

// The text must match what a general JSON library writes for the same record.
TEST(JsonEncoding, MatchesAGeneralLibrarysOutput) {
    CpuMetrics metrics;
    metrics.clockSpeeds = {{"cpu-core-0", 4200.0}, {"cpu-core-1", 3987.5}};
    metrics.usage = {{"cpu-core-0", 12.3}, {"cpu-total", 0.1}};
    metrics.packagePower = 65.125;

    nlohmann::ordered_json expected;
    expected["clockSpeeds"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : metrics.clockSpeeds)
        expected["clockSpeeds"][key] = value;
    expected["usage"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : metrics.usage)
        expected["usage"][key] = value;
    expected["packagePower"] = metrics.packagePower;
    expected["powerAvailable"] = metrics.powerAvailable;
    EXPECT_EQ(to_json(metrics), expected.dump());

    const SensorInfo sensor{"nvme-0-temp",
                            "Composite \\ \"Sensor\"\t\u00b0",
                            "Storage",
                            "active",
                            SensorType::temperature,
                            SensorSource::sysinfo,
                            "Samsung SSD 980 PRO 1TB"};
    const nlohmann::ordered_json sensor_json = {{"id", sensor.id},
                                                {"name", sensor.name},
                                                {"category", sensor.category},
                                                {"status", sensor.status},
                                                {"sensorType", "temperature"},
                                                {"source", "sysinfo"},
                                                {"hardwareName", sensor.hardwareName}};
    EXPECT_EQ(to_json(sensor), sensor_json.dump());
}

}  // namespace
}  // namespace calidra::model
