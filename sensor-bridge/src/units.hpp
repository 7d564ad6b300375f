#pragma once

#include "protocol/sensor_types.hpp"

namespace calidra::sensor_bridge {

// The units the kernel reports in.
enum class RawUnit {
    millidegree_celsius,
    millivolt,
    microwatt,
    microjoule,
    rpm,
    pwm_duty,  // 0 to 255
    percent,
    kilohertz,
    megahertz,
    sector,          // 512 bytes, whatever the drive's own sector size
    nvme_data_unit,  // 1000 units of 512 bytes
};

// The value in the unit the monitor expects for the sensor's type: degrees Celsius, volts,
// watts (joules for energy), RPM, percent, megahertz, bytes, gigabytes (decimal).
double to_sensor_unit(RawUnit unit, double raw);

// False for a value no sensor of the type can report: the sentinels that real chips give
// for unconnected inputs (-273.15 °C, 65261.85 °C, a fan at millions of RPM) and NaN.
bool is_plausible(protocol::SensorType type, double value);

}  // namespace calidra::sensor_bridge
