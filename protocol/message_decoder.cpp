/*
 * Decodes one bridge message from JSON text, for a receiver that reads it strictly.
 * decode_bridge_message wraps a JsonCursor and hands it to read_message, which reads each key and
 * passes it to nested readers for the sensor, hardware and reading lists. Each object reader keeps
 * a FieldTracker to reject repeated keys and check required ones once the object closes. The
 * string-only records are read from table-driven shapes instead of hand-written switches. Any
 * JsonDecodeError thrown along the way becomes a DecodeFailure carrying its text.
 */
#include "protocol/message_decoder.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/json_cursor.hpp"

namespace calidra::protocol {
namespace {

// Tracks the known fields of the object being read. Names are in declaration order, so a
// missing field is reported by the first one missing in that order.
template <std::size_t N>
class FieldTracker {
  public:
    // `names` is held by reference, so the array must outlive the tracker; every caller passes a
    // namespace-level constant.
    FieldTracker(JsonCursor& in, const std::array<std::string_view, N>& names)
        : in_(in), names_(names) {}

    // Index of `key` among the names, or N for a key the record does not know; a known
    // key seen before fails the line.
    std::size_t see(std::string_view key) {
        // Senders write the fields in one fixed order, usually this one, so the search
        // starts after the field seen last.
        for (std::size_t step = 0; step < N; ++step) {
            // The search wraps around. For the five reading fields, after "value" (index 1) the
            // next key is first compared with index 2, then 3, 4, 0 and 1, so fields sent in order
            // match on the first comparison.
            const std::size_t i = (expected_next_ + step) % N;
            if (names_[i] != key) continue;
            // The check runs before `seen_` is set, so only a second occurrence of a known key is
            // reported; unknown keys are never tracked and may repeat.
            if (seen_[i]) in_.fail("duplicate field `" + std::string(key) + '`');
            seen_[i] = true;
            // This may become N after the last field, which the modulo above wraps back to 0.
            expected_next_ = i + 1;
            return i;
        }
        // N doubles as the unknown-key result because no valid index equals it; callers skip the
        // value in that case.
        return N;
    }

    // Call only after the object's keys are consumed, since `seen_` reflects only the keys read so
    // far.
    void require(std::size_t index) const {
        if (!seen_[index]) in_.fail("missing field `" + std::string(names_[index]) + '`');
    }

  private:
    JsonCursor& in_;
    const std::array<std::string_view, N>& names_;
    std::array<bool, N> seen_{};
    std::size_t expected_next_ = 0;
};

// `Value` must be given explicitly because it cannot be deduced from a lambda; `read` runs only
// when the value is not null.
template <typename Value, typename Read>
std::optional<Value> read_optional(JsonCursor& in, Read read) {
    if (in.consume_null()) return std::nullopt;
    return read(in);
}

// A null gives an absent list, while `[]` gives a present empty one; senders and tests rely on the
// two staying distinct.
template <typename Element>
std::optional<std::vector<Element>> read_optional_array(JsonCursor& in,
                                                        Element (*read_element)(JsonCursor&)) {
    if (in.consume_null()) return std::nullopt;
    std::vector<Element> elements;
    // The text passed here names the expected value for the cursor's error messages.
    in.begin_array("a sequence");
    while (in.next_element())
        elements.push_back(read_element(in));
    return elements;
}

// A record whose fields are all strings; an `optional` one may be absent (null is still
// refused).
template <typename Record, std::size_t N>
struct StringRecordShape {
    std::string_view type_name;
    std::array<std::string_view, N> names;
    // Pointers to members, aligned by index with `names`, so one generic reader can fill any
    // string-only record.
    std::array<std::string Record::*, N> members;
    // An optional field may be missing from the object, and the record then keeps its default
    // empty string.
    std::array<bool, N> optional;
};

template <typename Record, std::size_t N>
Record read_string_record(JsonCursor& in, const StringRecordShape<Record, N>& shape) {
    // It is default-constructed so that fields never seen stay empty, which only optional fields
    // may do past the checks below.
    Record record;
    FieldTracker<N> fields(in, shape.names);
    in.begin_object(shape.type_name);
    std::string_view key;
    while (in.next_key(key)) {
        const std::size_t field = fields.see(key);
        if (field == N) {
            in.skip_value();
        } else {
            // read_string has no null branch, so a null value for a known field fails even when
            // the field is optional.
            record.*shape.members[field] = in.read_string();
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!shape.optional[i]) fields.require(i);
    }
    return record;
}

// Only index 6, "hardwareType", is optional, matching the default of that member in the record.
const StringRecordShape<BridgeSensorInfo, 8> kSensorShape{
    "struct BridgeSensorInfo",
    {"id", "name", "sensorType", "identifier", "parent", "hardwareName", "hardwareType",
     "category"},
    {&BridgeSensorInfo::id, &BridgeSensorInfo::name, &BridgeSensorInfo::sensorType,
     &BridgeSensorInfo::identifier, &BridgeSensorInfo::parent, &BridgeSensorInfo::hardwareName,
     &BridgeSensorInfo::hardwareType, &BridgeSensorInfo::category},
    {false, false, false, false, false, false, true, false},
};

const StringRecordShape<BridgeHardwareInfo, 3> kHardwareShape{
    "struct BridgeHardwareInfo",
    {"identifier", "name", "hardwareType"},
    {&BridgeHardwareInfo::identifier, &BridgeHardwareInfo::name, &BridgeHardwareInfo::hardwareType},
    {false, false, false},
};

BridgeSensorInfo read_sensor(JsonCursor& in) {
    return read_string_record(in, kSensorShape);
}

BridgeHardwareInfo read_hardware(JsonCursor& in) {
    return read_string_record(in, kHardwareShape);
}

const std::array<std::string_view, 5> kReadingFields{"sensorId", "value", "sensorType", "min",
                                                     "max"};

BridgeReading read_reading(JsonCursor& in) {
    BridgeReading reading;
    // The template arguments come from kReadingFields through class template argument deduction (N
    // = 5).
    FieldTracker fields(in, kReadingFields);
    in.begin_object("struct BridgeReading");
    std::string_view key;
    while (in.next_key(key)) {
        switch (fields.see(key)) {
            case 0:
                reading.sensorId = in.read_string();
                break;
            case 1:
                reading.value = in.read_f64();
                break;
            case 2:
                reading.sensorType = in.read_string();
                break;
            case 3:
            case 4:
                // "min" and "max" are still validated as null or a double, but the value is thrown
                // away.
                if (!in.consume_null()) in.check_f64();
                break;
            default:
                in.skip_value();
                break;
        }
    }
    // "min" and "max" (3 and 4) may be missing.
    for (const std::size_t required : {0, 1, 2})
        fields.require(required);
    return reading;
}

const std::array<std::string_view, 9> kMessageFields{
    "type",      "sensors", "hardware",   "readings", "sensorCount",
    "timestamp", "error",   "isElevated", "pid",
};

BridgeMessage read_message(JsonCursor& in) {
    BridgeMessage message;
    FieldTracker fields(in, kMessageFields);
    in.begin_object("struct BridgeMessage");
    std::string_view key;
    while (in.next_key(key)) {
        switch (fields.see(key)) {
            case 0:
                message.type = in.read_string();
                break;
            case 1:
                message.sensors = read_optional_array(in, read_sensor);
                break;
            case 2:
                message.hardware = read_optional_array(in, read_hardware);
                break;
            case 3:
                message.readings = read_optional_array(in, read_reading);
                break;
            case 4:
                // "sensorCount" is validated as null or an unsigned 32-bit number and then
                // dropped.
                if (!in.consume_null()) in.read_u32();
                break;
            case 5:
                message.timestamp =
                    read_optional<std::uint64_t>(in, [](JsonCursor& c) { return c.read_u64(); });
                break;
            case 6:
                message.error =
                    read_optional<std::string>(in, [](JsonCursor& c) { return c.read_string(); });
                break;
            case 7:
                message.isElevated =
                    read_optional<bool>(in, [](JsonCursor& c) { return c.read_bool(); });
                break;
            case 8:
                message.pid =
                    read_optional<std::uint32_t>(in, [](JsonCursor& c) { return c.read_u32(); });
                break;
            default:
                in.skip_value();
                break;
        }
    }
    // Only "type" is required. Every other field keeps its absent state when missing.
    fields.require(0);
    return message;
}

}  // namespace

// finish runs only after the whole object is read, so whatever the cursor rejects after it also
// fails the line. Only JsonDecodeError is caught, and any other exception goes to the caller.
std::variant<BridgeMessage, DecodeFailure> decode_bridge_message(std::string_view json) {
    try {
        JsonCursor in(json);
        BridgeMessage message = read_message(in);
        in.finish();
        return message;
    } catch (const JsonDecodeError& error) {
        return DecodeFailure{error.what()};
    }
}

}  // namespace calidra::protocol
