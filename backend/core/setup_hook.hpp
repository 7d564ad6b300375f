#pragma once

#include <functional>
#include <memory>

#include "core/app_handle.hpp"
#include "model/sensor_cache.hpp"

namespace calidra::core {

// What the sensor thread runs for the rest of the process.
using SensorThreadBody =
    std::function<void(std::shared_ptr<AppHandle> app, model::SensorCacheHandle cache)>;

// The body of the sensor thread. Until the supervisor joins the program it runs the
// CPU-only mode straight away: the cache is usable at once, so it reports "ready" first.
[[noreturn]] void run_sensor_source(std::shared_ptr<AppHandle> app, model::SensorCacheHandle cache);

// Called once, when the shell has been built: tells the page the back end is starting and
// starts `body` on a detached thread. Throws when the thread cannot be created.
void setupHook(std::shared_ptr<AppHandle> app, model::SensorCacheHandle cache,
               const SensorThreadBody& body = run_sensor_source);

}  // namespace calidra::core
