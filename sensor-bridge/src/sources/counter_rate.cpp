#include "sources/counter_rate.hpp"

namespace calidra::sensor_bridge {

std::optional<double> CounterRate::update(std::uint64_t count, SteadyTime time) {
    const auto previous = previous_;
    previous_ = Sample{count, time};
    if (!previous || time <= previous->time) return std::nullopt;

    std::uint64_t delta = 0;
    if (count >= previous->count) {
        delta = count - previous->count;
    } else if (wrap_range_ && previous->count <= *wrap_range_) {
        delta = (*wrap_range_ - previous->count) + count;
    } else {
        return std::nullopt;
    }
    const std::chrono::duration<double> elapsed = time - previous->time;
    return static_cast<double>(delta) / elapsed.count();
}

}  // namespace calidra::sensor_bridge
