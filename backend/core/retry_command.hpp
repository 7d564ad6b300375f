#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "model/sensor_cache.hpp"
#include "platform/shell.hpp"

namespace calidra::core {

// Answers "retry" (no arguments): when the bridge stopped during its hardware scan, marks
// the diagnostics "starting" and calls `start_supervisor` to run the whole start sequence
// again, answering with that diagnostics record. In any other state it is refused and
// changes nothing, so a retry can never start a second supervisor beside a running one.
// Nothing for any other name.
std::optional<platform::CommandReply> dispatch_retry_command(
    std::string_view command, const model::SensorCacheHandle& cache,
    const std::function<void()>& start_supervisor);

}  // namespace calidra::core
