#pragma once

#include <optional>
#include <string_view>

namespace calidra::sensor_bridge {

// The hwmon channel kinds the bridge reports (the sysfs-class-hwmon ABI).
// An energy counter is reported as the power it gives between two passes.
enum class ChannelKind { temperature, fan, pwm, voltage, power, energy };

// What one file of a channel holds.
enum class AttributeItem {
    input,    // temp1_input: the current value
    average,  // power1_average: the value averaged by the chip
    label,    // temp1_label: the channel's name on the board
    value,    // pwm1: a file with no suffix holds the value itself
};

struct AttributeName {
    ChannelKind kind;
    unsigned index;
    AttributeItem item;

    bool operator==(const AttributeName&) const = default;
};

// "temp1_input" → temperature, 1, input. Nothing for files the bridge does not read
// ("temp1_max", "pwm1_enable", "intrusion0_alarm", "name", "uevent").
std::optional<AttributeName> parse_attribute_name(std::string_view file_name);

}  // namespace calidra::sensor_bridge
