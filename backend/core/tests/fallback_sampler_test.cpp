#include "core/fallback_sampler.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/tests/recording_app_handle.hpp"
#include "model/records_json.hpp"

namespace calidra::core {
namespace {

using base::ScopedLogCapture;
using base::Timings;
using model::SensorCache;

class FakeSystemInfo final : public platform::SystemInfo {
  public:
    explicit FakeSystemInfo(std::vector<platform::LogicalProcessor> processors)
        : processors_(std::move(processors)) {}
    void refresh() override { ++refreshes; }
    std::vector<platform::LogicalProcessor> processors() const override { return processors_; }

    int refreshes = 0;

  private:
    std::vector<platform::LogicalProcessor> processors_;
};

std::vector<platform::LogicalProcessor> processors_with_usage(std::vector<float> usages) {
    std::vector<platform::LogicalProcessor> processors;
    for (std::size_t i = 0; i < usages.size(); ++i) {
        processors.push_back({usages[i], 3000 + i, "Ryzen 7 5800X"});
    }
    return processors;
}

Timings no_pauses() {
    Timings timings;
    timings.sampler_start_pause = std::chrono::milliseconds(0);
    timings.sampler_pass_pause = std::chrono::milliseconds(0);
    return timings;
}

struct SamplerRun {
    model::SensorCacheHandle cache = model::make_sensor_cache();
    testing::RecordingAppHandle app;
    FakeSystemInfo system;
    FallbackSampler sampler;

    explicit SamplerRun(std::vector<platform::LogicalProcessor> processors)
        : system(std::move(processors)), sampler(cache, app, system, no_pauses()) {}

    SensorCache state() {
        return cache->with_lock([](SensorCache& s) { return s; });
    }
};

TEST(FallbackSampler, EightProcessorsPublishSeventeenSensorsInOrder) {
    ScopedLogCapture log;
    SamplerRun run(processors_with_usage({10, 20, 30, 40, 50, 60, 70, 80}));
    run.sampler.start();
    run.sampler.pass();

    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[MAIN] Running in sysinfo-only fallback mode"});
    EXPECT_EQ(run.system.refreshes, 3) << "two at start, one per pass";
    const auto state = run.state();
    ASSERT_EQ(state.sensors.size(), 17U);
    EXPECT_EQ(state.sensors[0], (model::SensorInfo{"sysinfo-cpu-load-0", "CPU Core #1 Load", "CPU",
                                                   "active", model::SensorType::load,
                                                   model::SensorSource::sysinfo, "Ryzen 7 5800X"}));
    EXPECT_EQ(state.sensors[1].id, "sysinfo-cpu-clock-0");
    EXPECT_EQ(state.sensors[1].name, "CPU Core #1 Clock");
    EXPECT_EQ(state.sensors[15].name, "CPU Core #8 Clock");
    EXPECT_EQ(state.sensors[16].id, "sysinfo-cpu-temp-package");
    EXPECT_EQ(state.sensors[16].name, "CPU Package Temp (Est.)");
    EXPECT_EQ(state.sensors[16].sensorType, model::SensorType::temperature);

    ASSERT_EQ(state.readings.size(), 17U);
    for (std::size_t i = 0; i < state.readings.size(); ++i) {
        EXPECT_EQ(state.readings[i].sensorId, state.sensors[i].id);
        EXPECT_EQ(state.readings[i].timestamp, state.readings[0].timestamp);
        EXPECT_EQ(state.readings[i].source, model::SensorSource::sysinfo);
    }
    EXPECT_EQ(state.readings[16].confidence, model::Confidence::medium);
    EXPECT_EQ(state.readings[1].temperature, 3000.0);
    EXPECT_EQ(state.cpu_metrics.usage.size(), 9U);
    EXPECT_EQ(state.cpu_metrics.clockSpeeds.size(), 8U);
    EXPECT_EQ(state.cpu_metrics.usage.at("cpu-total"), 45.0);
    EXPECT_EQ(state.cpu_metrics.clockSpeeds.at("cpu-core-7"), 3007.0);
    EXPECT_EQ(state.cpu_metrics.packagePower, 0.0);
    EXPECT_FALSE(state.cpu_metrics.powerAvailable);
    EXPECT_FALSE(state.initialized) << "the supervisor owns the ready state";
    EXPECT_EQ(state.diagnostics, SensorCache::initial_diagnostics());

    const auto events = run.app.events();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0],
              (testing::RecordedEvent{"cpu-metrics", model::to_json(state.cpu_metrics)}));
    EXPECT_EQ(events[1],
              (testing::RecordedEvent{"sensor-readings", model::to_json(state.readings)}));
}

TEST(FallbackSampler, NoProcessorReportsOnlyTheIdleEstimate) {
    SamplerRun run({});
    run.sampler.start();
    run.sampler.pass();
    const auto state = run.state();
    ASSERT_EQ(state.sensors.size(), 1U);
    EXPECT_EQ(state.sensors[0].hardwareName, "Generic CPU");
    ASSERT_EQ(state.readings.size(), 1U);
    EXPECT_EQ(state.readings[0].temperature, 35.0);
    EXPECT_TRUE(state.cpu_metrics.usage.empty());
    EXPECT_TRUE(state.cpu_metrics.clockSpeeds.empty());
    EXPECT_EQ(run.app.events()[0].payload,
              R"({"clockSpeeds":{},"usage":{},"packagePower":0.0,"powerAvailable":false})");
}

TEST(FallbackSampler, RoundingAndEstimate) {
    const struct {
        std::vector<float> usages;
        double first_core;
        double total;
        double estimate;
    } cases[] = {
        {{0, 0, 0, 0}, 0.0, 0.0, 35.0},
        {{100, 100}, 100.0, 100.0, 80.0},
        {{12.34F}, 12.3, 12.3, 40.6},
        {{0.05F}, 0.1, 0.1, 35.0},  // halves away from zero
        {{0.04F}, 0.0, 0.0, 35.0},
        // The total averages the unrounded loads: (0.05 + 0.05 + 0.04) / 3 = 0.0467 -> 0.0,
        // while the rounded per-core loads would average 0.0667 -> 0.1.
        {{0.05F, 0.05F, 0.04F}, 0.1, 0.0, 35.0},
    };
    for (const auto& c : cases) {
        SamplerRun run(processors_with_usage(c.usages));
        run.sampler.start();
        run.sampler.pass();
        const auto state = run.state();
        SCOPED_TRACE(c.usages.front());
        EXPECT_DOUBLE_EQ(state.cpu_metrics.usage.at("cpu-core-0"), c.first_core);
        EXPECT_DOUBLE_EQ(state.readings[0].temperature, c.first_core);
        EXPECT_DOUBLE_EQ(state.cpu_metrics.usage.at("cpu-total"), c.total);
        EXPECT_DOUBLE_EQ(state.readings.back().temperature, c.estimate);
    }
}

TEST(FallbackSampler, EstimateRowsForAverageLoads) {
    const struct {
        double average;
        double estimate;
    } rows[] = {{0.0, 35.0}, {100.0, 80.0}, {12.34, 40.6}, {50.0, 57.5}, {1.0, 35.5}};
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(estimatePackageTemperature(row.average), row.estimate) << row.average;
    }
}

}  // namespace
}  // namespace calidra::core
