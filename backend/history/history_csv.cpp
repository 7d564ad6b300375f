#include "history/history_csv.hpp"

#include <algorithm>
#include <map>

#include "common/json_text.hpp"
#include "history/utc_time.hpp"

namespace calidra::history {
namespace {

// Quoted when it holds a separator or a quote. Sensor names come from drivers and the
// bridge: a leading =, +, - or @ would make a spreadsheet run the cell as a formula, so such
// a text is opened with an apostrophe.
std::string csv_field(std::string_view text) {
    std::string field;
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        field += '\'';
    field += text;
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string number(double value) {
    std::string out;
    common::append_json_number(out, value);
    return out == "null" ? std::string() : out;
}

}  // namespace

std::string_view unit_of(std::string_view sensor_type) {
    static const std::map<std::string_view, std::string_view> units{
        {"temperature", "°C"}, {"fan", "RPM"},   {"power", "W"},        {"clock", "MHz"},
        {"load", "%"},         {"voltage", "V"}, {"throughput", "B/s"}, {"data", "GB"},
        {"smallData", "MB"},   {"level", "%"},
    };
    const auto unit = units.find(sensor_type);
    return unit == units.end() ? std::string_view() : unit->second;
}

std::string history_csv(const std::vector<SensorSeries>& series,
                        const std::vector<StoredSensor>& sensors, bool buckets) {
    // A spike among several readings of one second must not vanish into their mean.
    std::vector<bool> extremes;
    for (const auto& one : series)
        extremes.push_back(buckets ||
                           std::any_of(one.points.begin(), one.points.end(),
                                       [](const HistoryPoint& point) { return point.count > 1; }));
    std::string csv = "time";
    for (std::size_t column = 0; column < series.size(); ++column) {
        const auto& one = series[column];
        const auto known = std::find_if(sensors.begin(), sensors.end(), [&](const StoredSensor& s) {
            return s.id == one.sensor_id;
        });
        std::string title = known == sensors.end() ? one.sensor_id : known->name;
        const auto unit = known == sensors.end() ? std::string_view() : unit_of(known->sensor_type);
        const std::string suffix = unit.empty() ? "" : " (" + std::string(unit) + ")";
        if (!extremes[column]) {
            csv += ',' + csv_field(title + suffix);
            continue;
        }
        for (const char* part : {" min", " mean", " max"})
            csv += ',' + csv_field(title + part + suffix);
    }
    csv += "\r\n";

    // One row per time any series has a point; a series without one there leaves its
    // cells empty.
    std::map<std::int64_t, std::vector<const HistoryPoint*>> rows;
    for (std::size_t column = 0; column < series.size(); ++column) {
        for (const auto& point : series[column].points) {
            auto& row = rows[point.time];
            row.resize(series.size(), nullptr);
            row[column] = &point;
        }
    }
    for (const auto& [time, row] : rows) {
        csv += iso_utc_time(time);
        for (std::size_t column = 0; column < row.size(); ++column) {
            const auto* point = row[column];
            if (!extremes[column]) {
                csv += ',' + (point ? number(point->mean) : std::string());
                continue;
            }
            csv += ',' + (point ? number(point->min) : std::string());
            csv += ',' + (point ? number(point->mean) : std::string());
            csv += ',' + (point ? number(point->max) : std::string());
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace calidra::history
