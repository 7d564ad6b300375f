/*
 * Renders a metrics snapshot as Prometheus text. current_series keeps each sensor's first fresh
 * reading and converts it to its family's base unit by a table indexed with the sensor's type.
 * format_exposition then writes a HELP and TYPE header and one labelled line per sensor for each
 * family that has series. After those come the single-valued health metrics and a build-info line.
 * Label values are forced to valid UTF-8 and escaped.
 */
#include "metrics/exposition_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "common/utf8.hpp"

namespace calidra::metrics {
namespace {

struct Family {
    std::string_view name;
    std::string_view help;
};

// kConversions refers to families by their index here, and families are written out in this order.
constexpr std::array<Family, 10> kSensorFamilies{{
    {"calidra_sensor_temperature_celsius", "Temperature measured by a sensor, in degrees Celsius."},
    {"calidra_sensor_fan_speed_rpm", "Fan speed, in revolutions per minute."},
    {"calidra_sensor_power_watts", "Power drawn, in watts."},
    {"calidra_sensor_clock_hertz", "Clock frequency, in hertz."},
    {"calidra_sensor_load_ratio", "Load, from 0 (idle) to 1 (fully busy)."},
    {"calidra_sensor_voltage_volts", "Voltage, in volts."},
    {"calidra_sensor_throughput_bytes_per_second", "Data rate, in bytes per second."},
    {"calidra_sensor_data_bytes", "Amount of data, in bytes."},
    {"calidra_sensor_factor", "Dimensionless factor reported by a sensor."},
    {"calidra_sensor_level", "Level reported by a sensor, as the sensor gives it."},
}};

// From a reading's unit to its family's base unit: value × multiplier ÷ divisor, dividing
// last so that 42.5 % comes out as exactly 0.425.
struct Conversion {
    std::size_t family;
    double multiplier;
    double divisor;
};

// Indexed by SensorType. Both kinds of data amount share one family, as a dashboard sums
// them alike: the bridge's gigabytes are decimal (NVMe data units), its megabytes binary
// (graphics memory).
constexpr std::array<Conversion, 11> kConversions{{
    {0, 1.0, 1.0},        // temperature, °C
    {1, 1.0, 1.0},        // fan, RPM
    {2, 1.0, 1.0},        // power, W
    {3, 1e6, 1.0},        // clock, MHz
    {4, 1.0, 100.0},      // load, %
    {5, 1.0, 1.0},        // voltage, V
    {6, 1.0, 1.0},        // throughput, B/s
    {7, 1e9, 1.0},        // data, GB
    {7, 1048576.0, 1.0},  // smallData, MB
    {8, 1.0, 1.0},        // factor
    {9, 1.0, 1.0},        // level
}};

// The pointer refers into the snapshot's sensor list, which must outlive the series.
struct Series {
    const model::SensorInfo* sensor;
    double value;
};

void append_header(std::string& out, std::string_view name, std::string_view help,
                   std::string_view type) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// Backslash, double quote and newline are the characters with meaning inside a quoted label value,
// so a"b becomes a\"b.
void append_escaped(std::string& out, std::string_view valid_text) {
    for (const char c : valid_text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
}

void append_label(std::string& out, std::string_view name, std::string_view value) {
    out += name;
    out += "=\"";
    // Valid text is escaped as it stands; anything else is converted to valid UTF-8 first, since
    // the text format is UTF-8.
    if (common::is_valid_utf8(value)) {
        append_escaped(out, value);
    } else {
        append_escaped(out, common::to_valid_utf8(value));
    }
    out += '"';
}

// The shortest text that reads back as the same double, which Prometheus parses as is.
void append_value(std::string& out, double value) {
    // The shortest form of any double is at most 24 characters, so this buffer always holds it.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
    out += '\n';
}

// Label order is fixed: sensor, name, hardware, category, then a space and the value.
void append_sensor_series(std::string& out, std::string_view family, const Series& series) {
    const auto& sensor = *series.sensor;
    out += family;
    out += '{';
    append_label(out, "sensor", sensor.id);
    out += ',';
    append_label(out, "name", sensor.name);
    out += ',';
    append_label(out, "hardware", sensor.hardwareName);
    out += ',';
    append_label(out, "category", sensor.category);
    out += "} ";
    append_value(out, series.value);
}

void append_single(std::string& out, std::string_view name, std::string_view help,
                   std::string_view type, double value) {
    append_header(out, name, help, type);
    out += name;
    out += ' ';
    append_value(out, value);
}

// Current readings grouped by family. A reading is left out when it has no value, is
// stale, belongs to no known sensor or repeats a sensor already seen in the batch: a
// scrape with a duplicate series is refused by Prometheus as a whole.
std::array<std::vector<Series>, kSensorFamilies.size()> current_series(
    const MetricsSnapshot& snapshot, std::uint64_t oldest_fresh) {
    struct Known {
        const model::SensorInfo* sensor;
        bool reported = false;
    };
    // The keys view ids inside snapshot.sensors, so the map is only valid while the snapshot
    // lives; when ids repeat, try_emplace keeps the first sensor listed.
    std::unordered_map<std::string_view, Known> sensors;
    sensors.reserve(snapshot.sensors.size());
    for (const auto& sensor : snapshot.sensors)
        sensors.try_emplace(sensor.id, Known{&sensor});

    std::array<std::vector<Series>, kSensorFamilies.size()> families;
    for (const auto& reading : snapshot.readings) {
        // NaN, infinite values and readings taken before oldest_fresh are skipped.
        if (!std::isfinite(reading.temperature) || reading.timestamp < oldest_fresh) continue;
        const auto known = sensors.find(reading.sensorId);
        // The reported flag makes the first fresh reading of a sensor win; later ones with the
        // same id are dropped.
        if (known == sensors.end() || known->second.reported) continue;
        known->second.reported = true;
        // The sensor type's numeric value indexes kConversions, so that table must follow
        // SensorType's order. A load of 42.5 becomes 42.5 × 1 ÷ 100 = 0.425, and a clock of 3600
        // MHz becomes 3.6e9 Hz.
        const auto& conversion =
            kConversions[static_cast<std::size_t>(known->second.sensor->sensorType)];
        families[conversion.family].push_back(
            {known->second.sensor,
             reading.temperature * conversion.multiplier / conversion.divisor});
    }
    return families;
}

}  // namespace

std::string format_exposition(const MetricsSnapshot& snapshot, const ExpositionSettings& settings) {
    // With the defaults this is 1000 ms × 3 = 3000 ms.
    const auto max_age = static_cast<std::uint64_t>(settings.reading_interval.count()) *
                         static_cast<std::uint64_t>(settings.intervals_until_stale);
    // The clamp keeps the unsigned subtraction from wrapping; with taken_at 10000 and the
    // defaults, oldest_fresh is 7000.
    const auto oldest_fresh = snapshot.taken_at > max_age ? snapshot.taken_at - max_age : 0;

    std::string out;
    // The reservation is a rough guess per reading to limit reallocations, not a bound on the
    // output.
    out.reserve(256 + snapshot.readings.size() * 160);
    const auto families = current_series(snapshot, oldest_fresh);
    for (std::size_t i = 0; i < families.size(); ++i) {
        // A family without fresh series gets no header either.
        if (families[i].empty()) continue;
        append_header(out, kSensorFamilies[i].name, kSensorFamilies[i].help, "gauge");
        for (const auto& series : families[i])
            append_sensor_series(out, kSensorFamilies[i].name, series);
    }

    const auto& health = snapshot.health;
    // A bridge that is connected but whose last payload is older than the staleness limit reads 0.
    const bool bridge_up = health.bridge_connected && health.last_payload_timestamp &&
                           *health.last_payload_timestamp >= oldest_fresh;
    append_single(out, "calidra_bridge_up",
                  "Whether the sensor bridge is connected and sent data lately (1) or not (0).",
                  "gauge", bridge_up ? 1 : 0);
    append_single(out, "calidra_bridge_elevated",
                  "Whether the sensor bridge runs with administrator rights.", "gauge",
                  health.bridge_elevated ? 1 : 0);
    append_single(out, "calidra_fallback_mode",
                  "Whether readings come from the CPU-only fallback instead of the bridge.",
                  "gauge", health.counters.fallback_mode ? 1 : 0);
    append_single(out, "calidra_bridge_restarts_total", "Relaunches of the sensor bridge.",
                  "counter", static_cast<double>(health.counters.bridge_restarts));
    append_single(out, "calidra_bridge_parse_errors_total",
                  "Lines from the sensor bridge that could not be decoded; counted per bridge "
                  "process.",
                  "counter", health.parse_errors);
    append_single(out, "calidra_readings_batches_total", "Batches of readings published.",
                  "counter", static_cast<double>(health.counters.reading_batches));

    // The value is fixed at 1 and the version travels as a label.
    append_header(out, "calidra_build_info", "The running build; always 1.", "gauge");
    out += "calidra_build_info{";
    append_label(out, "version", settings.version);
    out += "} 1\n";
    return out;
}

}  // namespace calidra::metrics
