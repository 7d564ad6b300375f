#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/sensor_cache.hpp"

namespace calidra::core {

// Answers one of the five query commands with its JSON result. A name that matches none
// of them exactly yields nothing and touches nothing; the shell then refuses the call.
std::optional<std::string> commandDispatcher(std::string_view command,
                                             const model::SensorCacheHandle& cache);

}  // namespace calidra::core
