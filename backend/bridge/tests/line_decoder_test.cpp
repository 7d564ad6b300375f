/*
 * Tests decode_bridge_line, which turns one received line into a BridgeMessage or nothing while
 * updating a LineDecodingState and logging each outcome. The helpers wrap the decoder with a
 * throwaway TrafficLog, and failure_of checks that a failed line leaves exactly one log line whose
 * description is also appended to state.error_log. The tests cover blank and marked lines, every
 * field, null against absent fields, error descriptions with their line and column, number
 * conversion, and the size cap on the error log.
 */
#include "bridge/line_decoder.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "common/clock.hpp"

namespace calidra::bridge {
namespace {

using base::ScopedLogCapture;
using protocol::BridgeHardwareInfo;
using protocol::BridgeMessage;

std::optional<BridgeMessage> decode(std::string_view line, LineDecodingState& state) {
    TrafficLog log;
    return decode_bridge_line(state, log, line);
}

// A fresh state for each call, for tests that only look at the returned message.
std::optional<BridgeMessage> decode(std::string_view line) {
    LineDecodingState state;
    return decode(line, state);
}

// The description a failing line is logged and recorded with.
std::string failure_of(std::string_view line) {
    // The capture takes the one log line the failed decode writes, so the description can be
    // compared with what the state recorded.
    ScopedLogCapture log;
    LineDecodingState state;
    EXPECT_EQ(decode(line, state), std::nullopt) << line;
    const auto lines = log.lines();
    // Returning a sentinel instead of indexing lets the caller's comparison show the mismatch
    // rather than read past the vector.
    if (lines.size() != 1) return "(no single log line)";
    const std::string prefix = "[BRIDGE_PARSE_FAIL] JSON deserialization failed: ";
    EXPECT_TRUE(lines[0].starts_with(prefix)) << lines[0];
    EXPECT_EQ(state.json_parse_errors, 1U);
    // The error log keeps the same description as the log line, with its own prefix and a closing
    // newline.
    EXPECT_EQ(state.error_log, "JSON parse error: " + lines[0].substr(prefix.size()) + "\n");
    return lines[0].substr(prefix.size());
}

// A sensor with all eight fields, the optional hardwareType included, reused to build discovery
// lines.
constexpr const char* kSensor =
    R"({"id":"s1","name":"CPU Core #1","sensorType":"Temperature","identifier":"/cpu/0",)"
    R"("parent":"/cpu","hardwareName":"Ryzen","hardwareType":"Cpu","category":"CPU"})";

TEST(LineDecoder, HeartbeatWithPidIsLoggedAndRecorded) {
    ScopedLogCapture log;
    LineDecodingState state;
    // The heartbeat carries no timestamp, so the recorded one must fall between the clock readings
    // taken around the decode.
    const auto before = common::unix_millis_now();
    const auto message = decode(R"({"type":"heartbeat","pid":7})", state);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, "heartbeat");
    // Optional fields are logged as Some(...) or None, and array fields by their length.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[BRIDGE_PARSED] JSON parsed successfully. "
                                                    "Type=heartbeat, PID=Some(7), Sensors=None, "
                                                    "Readings=None"});
    EXPECT_EQ(state.bridge_pid, 7U);
    ASSERT_TRUE(state.last_payload_timestamp);
    EXPECT_GE(*state.last_payload_timestamp, before);
    EXPECT_LE(*state.last_payload_timestamp, common::unix_millis_now());

    // Reusing the state shows that a payload timestamp is taken as given, and that each message
    // replaces the pid rather than keeping the last one seen.
    ASSERT_TRUE(decode(R"({"type":"heartbeat","timestamp":1765800000123})", state));
    EXPECT_EQ(state.bridge_pid, std::nullopt) << "a message without pid forgets the old one";
    EXPECT_EQ(state.last_payload_timestamp, 1765800000123U);
    EXPECT_EQ(state.json_parse_errors, 0U);
    EXPECT_EQ(state.error_log, "");
}

TEST(LineDecoder, LogReportsArrayLengths) {
    ScopedLogCapture log;
    // A pid of 0 is still logged as present, and an empty readings array as Some(0).
    ASSERT_TRUE(decode(std::string(R"({"type":"discovery","sensors":[)") + kSensor + "," + kSensor +
                       R"(],"readings":[],"pid":0})"));
    EXPECT_EQ(log.lines().back(),
              "[BRIDGE_PARSED] JSON parsed successfully. Type=discovery, PID=Some(0), "
              "Sensors=Some(2), Readings=Some(0)");
}

TEST(LineDecoder, BlankLinesYieldNothingAndChangeNothing) {
    ScopedLogCapture log;
    LineDecodingState state;
    // Lines made only of whitespace, byte order marks or Unicode whitespace yield nothing, count
    // no error, log nothing and leave the timestamp unset.
    for (const char* line : {"", " ", "\t \r", "\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF  ",
                             "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8", "\x0B\x0C\xC2\x85"}) {
        EXPECT_EQ(decode(line, state), std::nullopt) << '"' << line << '"';
    }
    EXPECT_EQ(state.json_parse_errors, 0U);
    EXPECT_EQ(state.error_log, "");
    EXPECT_EQ(state.last_payload_timestamp, std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

TEST(LineDecoder, ByteOrderMarksAndUnicodeWhitespaceAroundAMessageAreRemoved) {
    // Each of the four prefixes is paired with each of the four suffixes, sixteen lines in all.
    for (const std::string prefix :
         {"\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF \xC2\xA0\t", "\xE3\x80\x80"}) {
        for (const std::string suffix : {"", " \t", "\xE2\x80\xA8", "\xE2\x80\x89\xC2\x85 "}) {
            const auto message = decode(prefix + R"({"type":"heartbeat"})" + suffix);
            ASSERT_TRUE(message) << prefix << "|" << suffix;
            EXPECT_EQ(message->type, "heartbeat");
        }
    }
    // Marks are removed before the whitespace is: one after a blank is content.
    EXPECT_TRUE(failure_of(" \xEF\xBB\xBF{\"type\":\"a\"}").starts_with("expected value"));
}

TEST(LineDecoder, DecodesEveryFieldOfTheFourRecords) {
    const auto message = decode(
        std::string(R"({"type":"discovery","sensors":[)") + kSensor +
        R"(],"hardware":[{"identifier":"/cpu","name":"Ryzen","hardwareType":"Cpu"}],)"
        R"("readings":[{"sensorId":"s1","value":45,"sensorType":"Temperature","min":-1.5e1,)"
        R"("max":null}],"sensorCount":1,"timestamp":18446744073709551615,"error":"caf\u00e9 )"
        R"(\ud83d\ude00 \"q\"","isElevated":true,"pid":4294967295})");
    ASSERT_TRUE(message);
    BridgeMessage expected;
    expected.type = "discovery";
    // The initialisers follow the structs' member order, not the order of the JSON keys.
    expected.sensors = {
        {"s1", "CPU Core #1", "Temperature", "Ryzen", "CPU", "/cpu/0", "/cpu", "Cpu"}};
    expected.hardware = {BridgeHardwareInfo{"Ryzen", "Cpu", "/cpu"}};
    // The expected reading lists only sensorId, value and sensorType, although min and max were
    // present in the line.
    expected.readings = {{"s1", 45.0, "Temperature"}};
    expected.timestamp = 18446744073709551615ULL;
    expected.error = "caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\"";
    expected.isElevated = true;
    expected.pid = 4294967295U;
    EXPECT_EQ(*message, expected);
}

TEST(LineDecoder, AbsentOptionalsAndNullOptionalsAreTheSame) {
    const auto message =
        decode(R"({"type":"x","sensors":null,"hardware":null,"readings":null,"sensorCount":null,)"
               R"("timestamp":null,"error":null,"isElevated":null,"pid":null})");
    ASSERT_TRUE(message);
    BridgeMessage only_type;
    only_type.type = "x";
    EXPECT_EQ(*message, only_type);

    EXPECT_TRUE(
        decode(R"({"type":"d","sensors":[{"id":"a","name":"b","sensorType":"c","identifier":"d",)"
               R"("parent":"e","hardwareName":"f","category":"g"}]})"))
        << "hardwareType may be absent";
}

TEST(LineDecoder, UnknownKeysAreSkippedWhateverTheirValue) {
    // Key matching is case-sensitive, so "Type" is skipped. The type and pid inside the nested
    // object have no effect, and the repeated unknown key "x" is no duplicate, since duplicates
    // are only reported for known fields.
    const auto message = decode(
        R"({"Type":1,"extra":[1,{"a":[true,false,null]},"s"],"type":"discovery",)"
        R"("nested":{"type":5,"pid":-3.5e-7},"sensors":[{"id":"a","name":"b","sensorType":"c",)"
        R"("identifier":"d","parent":"e","hardwareName":"f","category":"g","more":{}}],"x":"")"
        R"(,"x":0})");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, "discovery");
    EXPECT_EQ(message->sensors->size(), 1U);
}

// A line expected to fail, with the exact description failure_of should return.
struct FailingLine {
    std::string line;
    std::string description;
};

TEST(LineDecoder, FailuresDescribeTheFaultAndWhereItIs) {
    // Columns count from 1 and point at the character where the fault showed. In
    // {"TYPE":"heartbeat"} that is the closing brace at column 20. A duplicate "type" is reported
    // at column 19, the colon after the second key. In the deep-nesting case the 16-character
    // prefix puts the 128th opening bracket at column 144.
    const std::vector<FailingLine> cases = {
        {R"({})", "missing field `type` at line 1 column 2"},
        {R"({"TYPE":"heartbeat"})", "missing field `type` at line 1 column 20"},
        {R"({"type":"a","type":"b"})", "duplicate field `type` at line 1 column 19"},
        {R"({"type":"a","pid":1,"pid":null})", "duplicate field `pid` at line 1 column 26"},
        {R"("heartbeat")",
         R"(invalid type: string "heartbeat", expected struct BridgeMessage at line 1 column 11)"},
        {R"([{"type":"a"}])",
         "invalid type: sequence, expected struct BridgeMessage at line 1 column 1"},
        {R"(null)", "invalid type: null, expected struct BridgeMessage at line 1 column 4"},
        {R"({"type":5})", "invalid type: integer `5`, expected a string at line 1 column 9"},
        {R"({"type":null})", "invalid type: null, expected a string at line 1 column 12"},
        {R"({"type":"a","sensors":{}})",
         "invalid type: map, expected a sequence at line 1 column 23"},
        {R"({"type":"a","sensors":["s"]})",
         R"(invalid type: string "s", expected struct BridgeSensorInfo at line 1 column 26)"},
        {R"({"type":"a","hardware":[{"identifier":"i","name":"n"}]})",
         "missing field `hardwareType` at line 1 column 53"},
        {R"({"type":"a","readings":[{"sensorId":"s","value":"1","sensorType":"t"}]})",
         R"(invalid type: string "1", expected f64 at line 1 column 51)"},
        {R"({"type":"a","readings":[{"sensorId":"s","sensorType":"t"}]})",
         "missing field `value` at line 1 column 57"},
        {R"({"type":"a","isElevated":"yes"})",
         R"(invalid type: string "yes", expected a boolean at line 1 column 30)"},
        {R"({"type":"a","error":false})",
         "invalid type: boolean `false`, expected a string at line 1 column 25"},
        // Fields that are never used are checked all the same.
        {R"({"type":"a","hardware":[{"identifier":1,"name":"n","hardwareType":"t"}]})",
         "invalid type: integer `1`, expected a string at line 1 column 39"},
        {R"({"type":"a","readings":[{"sensorId":"s","value":1,"sensorType":"t","min":"x"}]})",
         R"(invalid type: string "x", expected f64 at line 1 column 76)"},
        {R"({"type":"a","readings":[{"sensorId":"s","value":1,"sensorType":"t","max":1.})",
         "invalid number at line 1 column 76"},
        {R"({"type":"a","sensorCount":-2})",
         "invalid value: integer `-2`, expected u32 at line 1 column 28"},
        // Unsigned fields: exact ranges, no fraction, exponent or sign.
        {R"({"type":"a","pid":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 28"},
        {R"({"type":"a","pid":-1})",
         "invalid value: integer `-1`, expected u32 at line 1 column 20"},
        {R"({"type":"a","pid":-0})",
         "invalid value: integer `-0`, expected u32 at line 1 column 20"},
        {R"({"type":"a","sensorCount":7.0})",
         "invalid type: floating point `7.0`, expected u32 at line 1 column 29"},
        {R"({"type":"a","timestamp":1765800000000.5})",
         "invalid type: floating point `1765800000000.5`, expected u64 at line 1 column 39"},
        {R"({"type":"a","timestamp":1e3})",
         "invalid type: floating point `1e3`, expected u64 at line 1 column 27"},
        {R"({"type":"a","timestamp":18446744073709551616})",
         "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 44"},
        {R"({"type":"a","timestamp":"1"})",
         R"(invalid type: string "1", expected u64 at line 1 column 27)"},
        // Syntax.
        {R"({"type":"a"} {"type":"b"})", "trailing characters at line 1 column 14"},
        {R"({"type":"a"}x)", "trailing characters at line 1 column 13"},
        {R"({"type":"a",})", "trailing comma at line 1 column 13"},
        {R"({"type":"a","x":[1,]})", "trailing comma at line 1 column 20"},
        {R"({"type":'a'})", "expected value at line 1 column 9"},
        {R"({"type":"a")", "EOF while parsing an object at line 1 column 11"},
        {R"({"type":"a)", "EOF while parsing a string at line 1 column 10"},
        {R"({"type" "a"})", "expected `:` at line 1 column 9"},
        {R"({type:"a"})", "key must be a string at line 1 column 2"},
        {R"({"type":"a" "pid":1})", "expected `,` or `}` at line 1 column 13"},
        {R"({"type":"a","x":[1 2]})", "expected `,` or `]` at line 1 column 20"},
        {R"({"type":"a","pid":07})", "invalid number at line 1 column 20"},
        {R"({"type":"a","x":1.})", "invalid number at line 1 column 19"},
        {R"({"type":"a","x":tru})", "expected ident at line 1 column 20"},
        {R"({"type":"a","x":"\q"})", "invalid escape at line 1 column 19"},
        {R"({"type":"\ud800"})", "lone leading surrogate in hex escape at line 1 column 15"},
        {R"({"type":"\udc00"})", "lone trailing surrogate in hex escape at line 1 column 15"},
        {"{\"type\":\"a\tb\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
        {"{\"type\":\"\xFF\"}", "invalid unicode code point at line 1 column 10"},
        {"{\n\"type\": 5}", "invalid type: integer `5`, expected a string at line 2 column 9"},
        {"{\"type\":\"a\",\"x\":" + std::string(200, '[') + std::string(200, ']') + "}",
         "recursion limit exceeded at line 1 column 144"},
    };
    for (const auto& [line, description] : cases) {
        EXPECT_EQ(failure_of(line), description) << line;
    }
}

// A single faulty sensor fails the whole line, not just that entry.
TEST(LineDecoder, OneBadSensorFailsTheWholeLine) {
    const std::string without_parent =
        R"({"id":"b","name":"b","sensorType":"c","identifier":"d","hardwareName":"f","category":"g"})";
    EXPECT_TRUE(failure_of(std::string(R"({"type":"discovery","sensors":[)") + kSensor + "," +
                           without_parent + "]}")
                    .starts_with("missing field `parent`"));
    // A null hardwareType is rejected, although the field may be absent. The fault is reported at
    // the null, before the later hardwareType copied from kSensor is reached.
    EXPECT_TRUE(failure_of(std::string(R"({"type":"discovery","sensors":[{"hardwareType":null,)") +
                           std::string(kSensor).substr(1) + "]}")
                    .starts_with("invalid type: null, expected a string"));
}

TEST(LineDecoder, FloatFieldsTakeAnyNumber) {
    const ScopedLogCapture quiet;
    // On a failed decode the lambda returns a sentinel, so the comparison fails visibly instead of
    // reading an empty optional.
    const auto value_of = [](const std::string& number) {
        const auto message = decode(R"({"type":"r","readings":[{"sensorId":"s","value":)" + number +
                                    R"(,"sensorType":"t"}]})");
        EXPECT_TRUE(message) << number;
        return message ? message->readings->at(0).value : -12345.0;
    };
    EXPECT_EQ(value_of("0"), 0.0);
    EXPECT_EQ(value_of("-0.5"), -0.5);
    EXPECT_EQ(value_of("1E2"), 100.0);
    EXPECT_EQ(value_of("2.5e-1"), 0.25);
    // 2^64 is too large for the u64 fields but is accepted here as a double.
    EXPECT_EQ(value_of("18446744073709551616"), 18446744073709551616.0);
    // Overflow gives signed infinity and underflow gives zero, neither of which is an error.
    EXPECT_EQ(value_of("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(value_of("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(value_of("1e-400"), 0.0);
    EXPECT_EQ(value_of("0.0000000001e-400"), 0.0);
    EXPECT_EQ(value_of("1.7976931348623157e308"), std::numeric_limits<double>::max());
    EXPECT_EQ(value_of("4.9e-324"), std::numeric_limits<double>::denorm_min());

    // Whatever path a number takes, it reads back as the correctly rounded double.
    std::mt19937_64 random(42);
    for (int i = 0; i < 3000; ++i) {
        std::string number = (random() % 2 ? "-" : "") + std::to_string(random() % 100000);
        if (random() % 2) number += "." + std::to_string(random() >> (random() % 64));
        if (random() % 2) number += "e" + std::to_string(static_cast<int>(random() % 60) - 30);
        double expected = 0;
        // std::from_chars rounds to the nearest double, giving the value the decoder must match
        // exactly.
        std::from_chars(number.data(), number.data() + number.size(), expected);
        ASSERT_EQ(value_of(number), expected) << number;
    }
}

TEST(LineDecoder, ErrorLogStopsGrowingOnceItPasses4096Bytes) {
    ScopedLogCapture log;
    LineDecodingState state;
    // The 200-character type makes each entry long, and the negative pid is what fails every time.
    const std::string bad = R"({"type":")" + std::string(200, 'x') + R"(","pid":-1})";
    std::size_t previous_size = 0;
    std::uint32_t failures = 0;
    // The loop stops on the first failure that takes the log to 4096 bytes or more, and
    // previous_size marks where that entry starts.
    while (state.error_log.size() <= 4095) {
        previous_size = state.error_log.size();
        EXPECT_EQ(decode(bad, state), std::nullopt);
        ++failures;
    }
    const std::string entry = state.error_log.substr(previous_size);
    EXPECT_TRUE(entry.starts_with("JSON parse error: invalid value: integer `-1`")) << entry;
    EXPECT_TRUE(entry.ends_with("\n")) << "the entry that crosses the cap stays whole";

    // Past the cap the error log stays the same, while the failure counter and the log lines keep
    // growing with every failure.
    const std::string capped = state.error_log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(decode(bad, state), std::nullopt);
    EXPECT_EQ(state.error_log, capped);
    EXPECT_EQ(state.json_parse_errors, failures + 3);
    EXPECT_EQ(log.lines().size(), failures + 3) << "every failure is still logged";
}

}  // namespace
}  // namespace calidra::bridge
