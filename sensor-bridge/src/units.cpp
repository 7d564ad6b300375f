#include "units.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace calidra::sensor_bridge {
namespace {

struct Scale {
    double multiplier;
    double divisor;  // divided last, so 41850 millidegrees are exactly 41.85 degrees
};

// Indexed by RawUnit.
constexpr std::array<Scale, 11> kScales{{
    {1.0, 1e3},        // millidegree_celsius
    {1.0, 1e3},        // millivolt
    {1.0, 1e6},        // microwatt
    {1.0, 1e6},        // microjoule
    {1.0, 1.0},        // rpm
    {100.0, 255.0},    // pwm_duty
    {1.0, 1.0},        // percent
    {1.0, 1e3},        // kilohertz
    {1.0, 1.0},        // megahertz
    {512.0, 1.0},      // sector
    {512'000.0, 1e9},  // nvme_data_unit
}};

struct PlausibleRange {
    double lowest;
    double highest;
};

// Indexed by SensorType. The temperature floor is the lowest rating of the thermal sensors
// found in computers; the ceilings sit far above anything a working device reports.
constexpr std::array<PlausibleRange, 11> kPlausibleRanges{{
    {-55.0, 200.0},       // temperature, °C
    {0.0, 30'000.0},      // fan, RPM
    {0.0, 10'000.0},      // power, W
    {0.0, 100'000.0},     // clock, MHz
    {0.0, 100.0},         // load, %
    {-1'000.0, 1'000.0},  // voltage, V
    {0.0, 1e12},          // throughput, bytes per second
    {0.0, 1e12},          // data, GB
    {0.0, 1e15},          // smallData, MB
    {-1e15, 1e15},        // factor
    {-1e15, 1e15},        // level
}};

}  // namespace

double to_sensor_unit(RawUnit unit, double raw) {
    const auto& scale = kScales[static_cast<std::size_t>(unit)];
    return raw * scale.multiplier / scale.divisor;
}

bool is_plausible(protocol::SensorType type, double value) {
    const auto& range = kPlausibleRanges[static_cast<std::size_t>(type)];
    return std::isfinite(value) && value >= range.lowest && value <= range.highest;
}

}  // namespace calidra::sensor_bridge
