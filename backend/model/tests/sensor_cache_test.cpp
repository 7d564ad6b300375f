#include "model/sensor_cache.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace calidra::model {
namespace {

TEST(SensorCache, StartsEmptyAndInitializing) {
    const auto cache = make_sensor_cache();
    cache->with_lock([](SensorCache& state) {
        EXPECT_FALSE(state.initialized);
        EXPECT_TRUE(state.sensors.empty());
        EXPECT_TRUE(state.readings.empty());
        EXPECT_EQ(state.diagnostics.errorLog, "Initializing...");
        EXPECT_FALSE(state.diagnostics.bridgePid.has_value());
        EXPECT_FALSE(state.diagnostics.lastPayloadTimestamp.has_value());
    });
}

TEST(SensorCacheDeathTest, AWriterThatFailsHalfWayPoisonsTheCache) {
    EXPECT_DEATH(
        {
            const auto cache = make_sensor_cache();
            try {
                cache->with_lock([](SensorCache& state) {
                    state.sensors.clear();
                    throw std::runtime_error("failed mid-update");
                });
            } catch (const std::runtime_error&) {
            }
            cache->with_lock([](SensorCache&) {});
        },
        "sensor cache lock is poisoned");
}

}  // namespace
}  // namespace calidra::model
