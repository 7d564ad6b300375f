/*
 * Tests that the writer's output, framed and decoded as the monitor does, gives back an equal
 * record. The tests cover every kind of message, plus values that JSON cannot carry or that break
 * a line. Further tests pin the exact key order and bytes of written lines, and check sensor type
 * lookup by name.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "protocol/line_framing.hpp"
#include "protocol/message_decoder.hpp"
#include "protocol/message_writer.hpp"
#include "protocol/sensor_types.hpp"

namespace calidra::protocol {
namespace {

// One line as the writer produces it, then as the monitor takes it: the line feed cut off,
// the framing stripped, the object decoded strictly.
std::variant<BridgeMessage, DecodeFailure> written_and_decoded(const BridgeMessage& message) {
    // The line is passed to strip_bridge_line and then decoded, following the monitor's path for a
    // received line.
    std::string line;
    append_message_line(line, message);
    EXPECT_TRUE(line.ends_with('\n'));
    // Raw line feeds must not appear inside the text, so a newline in a string has to arrive
    // escaped.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one message, one line";
    line.pop_back();
    return decode_bridge_message(strip_bridge_line(line));
}

BridgeSensorInfo sensor(std::string id, std::string name, std::string type) {
    // Aggregate order sets id, name, sensorType, hardwareName and category. The remaining three
    // members are filled below.
    BridgeSensorInfo info{std::move(id), std::move(name), std::move(type), "Ryzen 9 7950X", "CPU"};
    info.identifier = "/cpu/" + info.id;
    info.parent = "/cpu";
    info.hardwareType = "Cpu";
    return info;
}

std::vector<BridgeMessage> every_kind_of_message() {
    std::vector<BridgeMessage> messages;

    BridgeMessage bare;
    bare.type = "heartbeat";
    messages.push_back(bare);

    BridgeMessage stamped = bare;
    // Maximum values check that unsigned fields survive at the top of their 32- and 64-bit ranges.
    stamped.pid = std::numeric_limits<std::uint32_t>::max();
    stamped.timestamp = std::numeric_limits<std::uint64_t>::max();
    messages.push_back(stamped);

    BridgeMessage discovery;
    discovery.type = "discovery";
    // The second sensor carries quotes, backslashes, a four-byte UTF-8 character and control bytes
    // that need escaping. Its type "Fan" shows that the decoder does not check sensorType against
    // known names. The third sensor is all empty strings.
    discovery.sensors = {sensor("cpu-k10temp-0000:00:18.3-temp1", "Tctl", "temperature"),
                         sensor("fan-\"1\"", "Fan\\Pump \xF0\x9F\x8C\x80 \x01\x1F", "Fan"),
                         BridgeSensorInfo{"", "", "", "", ""}};
    // Members are in order name, hardwareType, identifier; the second hardware name ends in a line
    // feed.
    discovery.hardware = {BridgeHardwareInfo{"Ryzen 9 7950X", "Cpu", "/cpu"},
                          BridgeHardwareInfo{"caf\xC3\xA9\n", "", ""}};
    discovery.isElevated = false;
    discovery.pid = 4242;
    discovery.timestamp = 1'700'000'000'000;
    messages.push_back(discovery);

    BridgeMessage empty_discovery;
    empty_discovery.type = "discovery";
    // Present empty lists must come back as present empty lists, not as absent ones.
    empty_discovery.sensors.emplace();
    empty_discovery.hardware.emplace();
    empty_discovery.isElevated = true;
    messages.push_back(empty_discovery);

    BridgeMessage readings;
    readings.type = "readings";
    readings.readings = std::vector<BridgeReading>{};
    // Each value must survive the writer's number text exactly, because the comparison is ==. For
    // example, 0.1 + 0.2 is 0.30000000000000004, and the list also holds the largest double, the
    // smallest subnormal and a negative normal minimum.
    for (const double value :
         {0.0, 45.0, -273.15, 0.1 + 0.2, 1200.0, 1e21, 123456789012345.0,
          std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
          -std::numeric_limits<double>::min()}) {
        // The id is taken before the push, giving "s0" through "s9".
        readings.readings->push_back(
            {"s" + std::to_string(readings.readings->size()), value, "smallData"});
    }
    // Present zeros must still be written, since only absent optionals are left out.
    readings.pid = 0;
    readings.timestamp = 0;
    messages.push_back(readings);

    BridgeMessage no_readings;
    no_readings.type = "readings";
    no_readings.readings.emplace();
    messages.push_back(no_readings);

    BridgeMessage error;
    error.type = "error";
    // The error string holds escape-worthy characters, DEL and U+2028, which must all round-trip
    // unchanged.
    error.error = "no sensor could be read: \"/sys\" \\ \t\r\n\x7F \xE2\x80\xA8";
    messages.push_back(error);

    // A type the monitor does not know still travels with whatever it carries.
    BridgeMessage everything = discovery;
    everything.type = "future-kind";
    everything.readings = readings.readings;
    // An empty but present error must stay present.
    everything.error = "";
    messages.push_back(everything);
    return messages;
}

TEST(MessageRoundTrip, EveryMessageTheWriterProducesDecodesToTheSameRecord) {
    for (const auto& message : every_kind_of_message()) {
        const auto decoded = written_and_decoded(message);
        ASSERT_TRUE(std::holds_alternative<BridgeMessage>(decoded))
            << message.type << ": " << std::get<DecodeFailure>(decoded).description;
        EXPECT_EQ(std::get<BridgeMessage>(decoded), message) << message.type;
    }
}

TEST(MessageRoundTrip, WhatJsonCannotCarryIsLeftOutOrRepairedAndTheRestArrives) {
    BridgeMessage message;
    message.type = "readings";
    // The NaN and negative-infinity readings are dropped and the finite one between them keeps its
    // place.
    message.readings = {{"nan", std::numeric_limits<double>::quiet_NaN(), "load"},
                        {"kept", 30.5, "load"},
                        {"inf", -std::numeric_limits<double>::infinity(), "load"}};
    // The string ends in an incomplete three-byte UTF-8 sequence, which arrives as a single
    // U+FFFD.
    message.error = "cut \xE2\x82";
    const auto decoded = written_and_decoded(message);
    ASSERT_TRUE(std::holds_alternative<BridgeMessage>(decoded));
    const auto& arrived = std::get<BridgeMessage>(decoded);
    EXPECT_EQ(arrived.readings, (std::vector<BridgeReading>{{"kept", 30.5, "load"}}));
    EXPECT_EQ(arrived.error, "cut \xEF\xBF\xBD");
}

TEST(MessageWriter, KeysComeInTheOrderOfTheRecordsTables) {
    BridgeMessage discovery;
    discovery.type = "discovery";
    discovery.sensors = {sensor("t1", "Tctl", "temperature")};
    discovery.hardware = {BridgeHardwareInfo{"Ryzen", "Cpu", "/cpu"}};
    discovery.isElevated = true;
    discovery.pid = 7;
    discovery.timestamp = 42;
    std::string line;
    append_message_line(line, discovery);
    EXPECT_EQ(
        line,
        R"({"type":"discovery","sensors":[{"id":"t1","name":"Tctl","sensorType":"temperature",)"
        R"("identifier":"/cpu/t1","parent":"/cpu","hardwareName":"Ryzen 9 7950X",)"
        R"("hardwareType":"Cpu","category":"CPU"}],"hardware":[{"identifier":"/cpu",)"
        R"("name":"Ryzen","hardwareType":"Cpu"}],"isElevated":true,"pid":7,"timestamp":42})"
        "\n");

    BridgeMessage readings;
    readings.type = "readings";
    readings.readings = {{"t1", 45.0, "temperature"}};
    readings.pid = 7;
    readings.timestamp = 42;
    line.clear();
    append_message_line(line, readings);
    // 45.0 is written with its fraction, as "45.0".
    EXPECT_EQ(line, R"({"type":"readings","readings":[{"sensorId":"t1","value":45.0,)"
                    R"("sensorType":"temperature"}],"pid":7,"timestamp":42})"
                    "\n");
}

TEST(SensorTypes, EveryNameFindsItsTypeInAnyLetterCaseAndNothingElseDoes) {
    // The loop relies on level being the last enumerator.
    for (int ordinal = 0; ordinal <= static_cast<int>(SensorType::level); ++ordinal) {
        const auto type = static_cast<SensorType>(ordinal);
        const std::string name(sensor_type_name(type));
        std::string upper = name;
        for (auto& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(find_sensor_type(name), type) << name;
        EXPECT_EQ(find_sensor_type(upper), type) << upper;
    }
    EXPECT_EQ(sensor_type_name(SensorType::smallData), "smallData");
    EXPECT_EQ(find_sensor_type("smalldata"), SensorType::smallData);
    // Near misses of length, spacing and word form must all fail, including the empty string.
    for (const char* unknown : {"", "Humidity", "temperatures", "temp", " fan", "small data"})
        EXPECT_EQ(find_sensor_type(unknown), std::nullopt) << unknown;
}

}  // namespace
}  // namespace calidra::protocol
