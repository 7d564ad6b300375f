#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "history/history_settings.hpp"
#include "history/sqlite_database.hpp"
#include "history/tier_store.hpp"
#include "model/records.hpp"

namespace calidra::history::testing {

using namespace std::chrono_literals;

// Stored times are milliseconds since the epoch.
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
// A whole day, so bucket edges fall on round numbers.
constexpr std::int64_t kNow = 1'780'000'000'000 - 1'780'000'000'000 % kDay;

// A directory of its own under the system's temporary directory, removed afterwards.
class TempDirectory {
  public:
    TempDirectory() {
        path_ = std::filesystem::temp_directory_path() /
                ("calidra-history-" + std::to_string(std::random_device()()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline model::SensorInfo sensor(const std::string& id, model::SensorType type,
                                const std::string& name) {
    model::SensorInfo info;
    info.id = id;
    info.name = name;
    info.sensorType = type;
    info.category = "cpu";
    info.hardwareName = "Test CPU";
    return info;
}

inline model::SensorReading reading(const std::string& id, double value, std::int64_t time) {
    model::SensorReading one;
    one.sensorId = id;
    one.temperature = value;
    one.timestamp = static_cast<std::uint64_t>(time);
    return one;
}

// An integer from a one-row, one-column query.
inline std::int64_t query_integer(Database& db, const std::string& sql) {
    auto statement = db.prepare(sql);
    statement.step();
    return statement.integer(0);
}

// Every reading the file holds: the raw tier's and the open minute's.
inline std::int64_t stored_readings(Database& db, const Tier& raw) {
    TierStore tier(db, raw);
    std::int64_t total = query_integer(db, "SELECT count(*) FROM recent");
    auto keys = db.prepare("SELECT key FROM sensors");
    while (keys.step())
        total += static_cast<std::int64_t>(
            tier.read(keys.integer(0), 0, std::numeric_limits<std::int64_t>::max()).size());
    return total;
}

}  // namespace calidra::history::testing
