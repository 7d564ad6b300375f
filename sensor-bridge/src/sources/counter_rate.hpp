#pragma once

#include <cstdint>
#include <optional>

#include "sources/sensor_source.hpp"

namespace calidra::sensor_bridge {

// The per-second rate of a kernel counter between two passes (sectors transferred, energy
// used).
class CounterRate {
  public:
    // `wrap_range`: the value after which the counter starts again from 0, when it has one.
    explicit CounterRate(std::optional<std::uint64_t> wrap_range = std::nullopt)
        : wrap_range_(wrap_range) {}

    // Nothing for the first count, when no time has passed, or when a counter without a
    // wrap range went backwards (its device was reset).
    std::optional<double> update(std::uint64_t count, SteadyTime time);

    // After a failed read, so the next rate does not span the gap.
    void forget() { previous_.reset(); }

  private:
    struct Sample {
        std::uint64_t count;
        SteadyTime time;
    };
    std::optional<std::uint64_t> wrap_range_;
    std::optional<Sample> previous_;
};

}  // namespace calidra::sensor_bridge
