#pragma once

#include <chrono>
#include <cstdint>

namespace calidra::common {

// Milliseconds since the Unix epoch; 0 when the system clock is set before it.
inline std::uint64_t unix_millis_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return millis > 0 ? static_cast<std::uint64_t>(millis) : 0;
}

}  // namespace calidra::common
