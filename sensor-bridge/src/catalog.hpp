#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "protocol/sensor_types.hpp"

namespace calidra::sensor_bridge {

// The monitor's pages group sensors by these categories.
enum class Category { cpu, gpu, storage, motherboard, other };

// "CPU", "GPU", "Storage", "Motherboard", "Other".
std::string_view category_name(Category category);

// The device class shown beside a hardware name: "Cpu", "Gpu", "Storage", ...
std::string_view hardware_type_name(Category category);

// How the ids of the category's sensors start: "cpu", "gpu", "storage", "board", "other".
std::string_view id_prefix(Category category);

struct HardwareEntry {
    std::string identifier;
    std::string name;
    Category category;
};

using HardwareIndex = std::size_t;
using SensorIndex = std::uint32_t;

struct SensorEntry {
    std::string id;
    std::string name;
    protocol::SensorType type;
    HardwareIndex hardware;
};

// Everything the discovery found: devices and their sensors, in the order they are
// reported. Readings refer to sensors by their position here.
class Catalog {
  public:
    // A name already taken gets " #2", " #3", ...: the Storage page groups sensors by
    // hardware name, so two drives of the same model must not share one.
    HardwareIndex add_hardware(std::string identifier, std::string name, Category category);

    // An id already taken gets a numeric suffix, so two identical devices never share one.
    SensorIndex add_sensor(HardwareIndex hardware, std::string_view id, std::string name,
                           protocol::SensorType type);

    const std::vector<HardwareEntry>& hardware() const { return hardware_; }
    const std::vector<SensorEntry>& sensors() const { return sensors_; }
    bool has_sensors(HardwareIndex hardware) const { return sensor_counts_[hardware] > 0; }

  private:
    std::vector<HardwareEntry> hardware_;
    std::vector<std::size_t> sensor_counts_;
    std::vector<SensorEntry> sensors_;
    std::unordered_set<std::string> taken_ids_;
    std::unordered_set<std::string> taken_hardware_names_;
};

struct Reading {
    SensorIndex sensor;
    double value;
};

// The readings of one pass. Its storage is reserved once, so a pass allocates nothing.
class ReadingBatch {
  public:
    explicit ReadingBatch(const Catalog& catalog);

    // A value that no sensor of the kind can report is left out here, for every source.
    void add(SensorIndex sensor, double value);
    void clear() { readings_.clear(); }
    std::span<const Reading> readings() const { return readings_; }

  private:
    std::vector<protocol::SensorType> types_;
    std::vector<Reading> readings_;
};

}  // namespace calidra::sensor_bridge
