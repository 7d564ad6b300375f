/*
 * Builds the bridge's catalog of hardware and sensors, giving each hardware item a unique display
 * name and each sensor a unique id. Hardware is added first and its index passed to add_sensor,
 * which counts sensors per hardware in a vector kept parallel to the hardware list. The category
 * tables map a Category ordinal to its published strings. ReadingBatch copies the sensor types at
 * construction, so values can later be filtered without the catalog.
 */
#include "catalog.hpp"

#include <array>

#include "units.hpp"

namespace calidra::sensor_bridge {
namespace {

// These three tables are indexed by the Category ordinal and must list categories in the enum's
// order.
constexpr std::array<std::string_view, 5> kCategoryNames{"CPU", "GPU", "Storage", "Motherboard",
                                                         "Other"};
constexpr std::array<std::string_view, 5> kHardwareTypeNames{"Cpu", "Gpu", "Storage", "Motherboard",
                                                             "Other"};
constexpr std::array<std::string_view, 5> kIdPrefixes{"cpu", "gpu", "storage", "board", "other"};

// `base`, or `base` with the first free suffix made by `suffixed`.
template <typename Suffixed>
std::string first_free(std::unordered_set<std::string>& taken, const std::string& base,
                       Suffixed&& suffixed) {
    std::string candidate = base;
    // Numbering starts at 2, so "Ryzen" taken twice gives "Ryzen #2", then "Ryzen #3". A suffixed
    // candidate that is already taken is skipped too.
    for (int number = 2; taken.contains(candidate); ++number)
        candidate = suffixed(number);
    // The chosen name is recorded, so later calls sharing this set never return it again.
    taken.insert(candidate);
    return candidate;
}

}  // namespace

std::string_view category_name(Category category) {
    return kCategoryNames[static_cast<std::size_t>(category)];
}

std::string_view hardware_type_name(Category category) {
    return kHardwareTypeNames[static_cast<std::size_t>(category)];
}

std::string_view id_prefix(Category category) {
    return kIdPrefixes[static_cast<std::size_t>(category)];
}

HardwareIndex Catalog::add_hardware(std::string identifier, std::string name, Category category) {
    auto unique_name = first_free(taken_hardware_names_, name,
                                  [&](int number) { return name + " #" + std::to_string(number); });
    hardware_.push_back({std::move(identifier), std::move(unique_name), category});
    // sensor_counts_ gets one zero per hardware item, so the hardware index from here also indexes
    // the counts.
    sensor_counts_.push_back(0);
    return hardware_.size() - 1;
}

SensorIndex Catalog::add_sensor(HardwareIndex hardware, std::string_view id, std::string name,
                                protocol::SensorType type) {
    const std::string base(id);
    auto unique_id = first_free(taken_ids_, base,
                                [&](int number) { return base + "-" + std::to_string(number); });
    sensors_.push_back({std::move(unique_id), std::move(name), type, hardware});
    // `hardware` must be an index returned by add_hardware, since the count vector is indexed
    // without a check.
    ++sensor_counts_[hardware];
    return static_cast<SensorIndex>(sensors_.size() - 1);
}

ReadingBatch::ReadingBatch(const Catalog& catalog) {
    // Types are copied so add can run without the catalog; sensors added to the catalog afterwards
    // have no entry here.
    types_.reserve(catalog.sensors().size());
    for (const auto& sensor : catalog.sensors())
        types_.push_back(sensor.type);
    readings_.reserve(types_.size());
}

void ReadingBatch::add(SensorIndex sensor, double value) {
    // Values that is_plausible rejects for the sensor's type are dropped silently, so a batch may
    // hold fewer readings than sensors.
    if (is_plausible(types_[sensor], value)) readings_.push_back({sensor, value});
}

}  // namespace calidra::sensor_bridge
