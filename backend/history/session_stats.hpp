#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace calidra::history {

struct SensorStats {
    double current = 0.0;
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    // When these figures began: the program's start or the last reset.
    std::uint64_t since = 0;
};

// Current, lowest, highest and mean value of every sensor since the program started or
// since the last reset. Safe to use from any thread.
class SessionStats {
  public:
    explicit SessionStats(std::uint64_t since) : since_(since) {}

    void add(const std::vector<model::SensorReading>& readings);
    void reset(std::uint64_t since);
    std::map<std::string, SensorStats> snapshot() const;

  private:
    struct Running {
        double current = 0.0;
        double min = 0.0;
        double max = 0.0;
        double sum = 0.0;
        std::uint64_t count = 0;
    };

    mutable std::mutex mutex_;
    std::uint64_t since_;
    std::map<std::string, Running, std::less<>> sensors_;
};

}  // namespace calidra::history
