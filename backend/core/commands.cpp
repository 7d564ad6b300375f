#include "core/commands.hpp"

#include "model/json_text.hpp"
#include "model/records_json.hpp"

namespace calidra::core {
namespace {

// Copies one field under the lock and encodes after releasing it, so a large sensor list
// never keeps the supervisor waiting for longer than the copy.
template <typename Field>
std::string copy_and_encode(const model::SensorCacheHandle& cache, Field field) {
    auto copy = cache->with_lock([&](model::SensorCache& state) { return state.*field; });
    return model::to_json(copy);
}

}  // namespace

std::optional<std::string> commandDispatcher(std::string_view command,
                                             const model::SensorCacheHandle& cache) {
    using model::SensorCache;
    if (command == "get_sensors") return copy_and_encode(cache, &SensorCache::sensors);
    if (command == "get_readings") return copy_and_encode(cache, &SensorCache::readings);
    if (command == "get_cpu_metrics") return copy_and_encode(cache, &SensorCache::cpu_metrics);
    if (command == "get_diagnostics") return copy_and_encode(cache, &SensorCache::diagnostics);
    if (command == "is_initialized") {
        const bool initialized =
            cache->with_lock([](SensorCache& state) { return state.initialized; });
        std::string out;
        model::append_json_bool(out, initialized);
        return out;
    }
    return std::nullopt;
}

}  // namespace calidra::core
