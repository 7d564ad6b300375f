#pragma once

#include <functional>
#include <memory>

#include "core/app_handle.hpp"
#include "model/sensor_cache.hpp"

namespace calidra::core {

// What the sensor thread runs for the rest of the process.
using SensorThreadBody =
    std::function<void(std::shared_ptr<AppHandle> app, model::SensorCacheHandle cache)>;

// Starts `body` on a detached thread. Throws when the thread cannot be created.
void start_sensor_thread(std::shared_ptr<AppHandle> app, model::SensorCacheHandle cache,
                         const SensorThreadBody& body);

// Called once, when the shell has been built: tells the page the back end is starting and
// starts `body` (the supervisor, in the program) on a detached thread. Throws when the thread
// cannot be created.
void setupHook(std::shared_ptr<AppHandle> app, model::SensorCacheHandle cache,
               const SensorThreadBody& body);

}  // namespace calidra::core
