#pragma once

#include <string>
#include <string_view>

#include "catalog.hpp"
#include "sysfs/attribute_name.hpp"

namespace calidra::sensor_bridge {

// Which page a hwmon chip belongs on, by its driver's chip name: processor sensors
// (k10temp, coretemp, zenpower), graphics (amdgpu, nouveau), drives (nvme, drivetemp), the
// board's monitoring chips (nct*, it87*, asus*, embedded controllers), anything else.
Category chip_category(std::string_view chip_name);

// Chips whose reads take long enough to be spread out: drivetemp asks the drive itself
// over SATA on every read.
bool chip_is_slow(std::string_view chip_name);

struct ChannelNaming {
    std::string channel;  // the id's last part: "temp1", "fan2-pump", "temp-core"
    std::string name;     // the display name
};

struct ChannelDescription {
    Category category;
    std::string_view chip_name;
    ChannelKind kind;
    unsigned index;
    std::string_view label;      // the channel's own label, empty without one
    std::string_view fan_label;  // for a pwm channel, the label of the fan it drives
};

// The id part and display name of one channel. Graphics channels get the roles the GPU
// page looks for (temp-core, fan-control); fans and their controllers get "-cpu", "-gpu" or
// "-pump" when their label says so; channels without a label are named after the chip.
ChannelNaming name_channel(const ChannelDescription& channel);

}  // namespace calidra::sensor_bridge
