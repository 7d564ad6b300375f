#pragma once

#include <string>
#include <vector>

#include "history/history_reader.hpp"

namespace calidra::history {

// The unit a value of `sensor_type` (its JSON name) is recorded in; empty for plain numbers.
std::string_view unit_of(std::string_view sensor_type);

// The series as CSV: a "time" column in ISO 8601 UTC, then per sensor (its name and unit in
// the header) one column when each of its points is a single reading, or three (min, mean,
// max) when its points are buckets or any of them groups several readings.
// `sensors` describes the series in the same order; a sensor without a description is
// headed by its id.
std::string history_csv(const std::vector<SensorSeries>& series,
                        const std::vector<StoredSensor>& sensors, bool buckets);

}  // namespace calidra::history
