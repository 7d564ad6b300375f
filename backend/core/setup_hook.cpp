#include "core/setup_hook.hpp"

#include <stdexcept>
#include <system_error>
#include <thread>

namespace calidra::core {

void start_sensor_thread(std::shared_ptr<AppHandle> app, model::SensorCacheHandle cache,
                         const SensorThreadBody& body) {
    try {
        // Detached: the process ends when the window closes, with no step to stop it.
        std::thread(body, std::move(app), std::move(cache)).detach();
    } catch (const std::system_error& error) {
        throw std::runtime_error(std::string("cannot start the sensor thread: ") + error.what());
    }
}

void setupHook(std::shared_ptr<AppHandle> app, model::SensorCacheHandle cache,
               const SensorThreadBody& body) {
    app->emit("backend-status", R"("initializing")");
    start_sensor_thread(std::move(app), std::move(cache), body);
}

}  // namespace calidra::core
