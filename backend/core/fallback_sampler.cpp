/*
 * Publishes processor data from the operating system when no sensor bridge runs.
 * fallback_sensor_list names a load sensor and a clock sensor per logical processor, plus one
 * estimated package temperature. start writes that list to the cache once, after two refreshes.
 * Each pass then refreshes, builds readings and CPU metrics under matching ids, stores them in the
 * cache, records them and emits them to the shell. run calls start once, then pass forever with a
 * pause between passes.
 */
#include "core/fallback_sampler.hpp"

#include <cmath>
#include <string>
#include <thread>

#include "base/log.hpp"
#include "common/clock.hpp"
#include "model/records_json.hpp"

namespace calidra::core {
namespace {

using model::Confidence;
using model::SensorSource;
using model::SensorType;

constexpr const char* kPackageSensorId = "sysinfo-cpu-temp-package";

// Indices start at 0 in ids and core keys, while display names start at 1: processor 0 is
// "sysinfo-cpu-load-0" and "CPU Core #1 Load".
std::string load_id(std::size_t index) {
    return "sysinfo-cpu-load-" + std::to_string(index);
}
std::string clock_id(std::size_t index) {
    return "sysinfo-cpu-clock-" + std::to_string(index);
}
std::string core_key(std::size_t index) {
    return "cpu-core-" + std::to_string(index);
}

model::SensorReading sysinfo_reading(std::string id, double value, std::uint64_t timestamp,
                                     Confidence confidence) {
    return {std::move(id), value, timestamp, confidence, SensorSource::sysinfo};
}

}  // namespace

double round_to_tenth(double value) {
    // Scaling by ten before std::round keeps one decimal: 42.36 becomes 423.6, rounds to 424, then
    // 42.4.
    return std::round(value * 10.0) / 10.0;
}

double estimatePackageTemperature(double average_load) {
    // Linear in the load: 50 % gives 35.0 + 22.5 = 57.5.
    return round_to_tenth(35.0 + 0.45 * average_load);
}

std::vector<model::SensorInfo> fallback_sensor_list(
    const std::vector<platform::LogicalProcessor>& processors) {
    // Every sensor carries the brand of the first processor; with no processors the list holds
    // only the package sensor, under "Generic CPU".
    const std::string hardware = processors.empty() ? "Generic CPU" : processors.front().brand;
    auto sensor = [&](std::string id, std::string name, SensorType type) {
        return model::SensorInfo{std::move(id), std::move(name),       "CPU",   "active",
                                 type,          SensorSource::sysinfo, hardware};
    };
    std::vector<model::SensorInfo> sensors;
    // Two sensors per processor plus the package one: 8 processors give 17.
    sensors.reserve(processors.size() * 2 + 1);
    for (std::size_t i = 0; i < processors.size(); ++i) {
        const std::string core = "CPU Core #" + std::to_string(i + 1);
        sensors.push_back(sensor(load_id(i), core + " Load", SensorType::load));
        sensors.push_back(sensor(clock_id(i), core + " Clock", SensorType::clock));
    }
    sensors.push_back(sensor(kPackageSensorId, "CPU Package Temp (Est.)", SensorType::temperature));
    return sensors;
}

FallbackSampler::FallbackSampler(model::SensorCacheHandle cache, AppHandle& app,
                                 platform::SystemInfo& system, base::Timings timings)
    : cache_(std::move(cache)), app_(app), system_(system), timings_(timings) {}

void FallbackSampler::run() {
    start();
    while (true) {
        pass();
        std::this_thread::sleep_for(timings_.sampler_pass_pause);
    }
}

void FallbackSampler::start() {
    base::log_line("[MAIN] Running in sysinfo-only fallback mode");
    // Usage is measured between two refreshes, so the first pass needs a baseline taken
    // a moment before it.
    system_.refresh();
    system_.refresh();
    std::this_thread::sleep_for(timings_.sampler_start_pause);
    auto sensors = fallback_sensor_list(system_.processors());
    cache_->with_lock([&](model::SensorCache& state) {
        state.sensors = std::move(sensors);
        state.counters.fallback_mode = true;
    });
}

void FallbackSampler::pass() {
    system_.refresh();
    const auto processors = system_.processors();
    const std::uint64_t timestamp = common::unix_millis_now();

    model::CpuMetrics metrics;
    std::vector<model::SensorReading> readings;
    readings.reserve(processors.size() * 2 + 1);
    double load_sum = 0.0;
    for (std::size_t i = 0; i < processors.size(); ++i) {
        const double usage = processors[i].usage;
        const double rounded = round_to_tenth(usage);
        const auto clock = static_cast<double>(processors[i].frequency_mhz);
        metrics.usage[core_key(i)] = rounded;
        metrics.clockSpeeds[core_key(i)] = clock;
        readings.push_back(sysinfo_reading(load_id(i), rounded, timestamp, Confidence::high));
        readings.push_back(sysinfo_reading(clock_id(i), clock, timestamp, Confidence::high));
        load_sum += usage;
    }
    // With no processors the estimate stays at the idle value and no "cpu-total" usage is set.
    double estimate = 35.0;
    if (!processors.empty()) {
        // The unrounded loads feed the average, so "cpu-total" may differ in its last
        // digit from the mean of the rounded per-core figures.
        const double average = load_sum / static_cast<double>(processors.size());
        metrics.usage["cpu-total"] = round_to_tenth(average);
        estimate = estimatePackageTemperature(average);
    }
    readings.push_back(sysinfo_reading(kPackageSensorId, estimate, timestamp, Confidence::medium));

    // The cache takes copies because readings is still needed for recording and emitting once the
    // lock is released.
    cache_->with_lock([&](model::SensorCache& state) {
        state.cpu_metrics = metrics;
        state.readings = readings;
        ++state.counters.reading_batches;
    });
    // Recording and emitting happen outside the lock, so neither keeps other cache readers
    // waiting.
    cache_->record(readings);
    app_.emit("cpu-metrics", model::to_json(metrics));
    app_.emit("sensor-readings", model::to_json(readings));
}

void run_fallback_sampler(model::SensorCacheHandle cache, AppHandle& app, base::Timings timings) {
    // `system` must outlive the sampler; since run never returns, it lives as long as the thread.
    const auto system = platform::make_system_info();
    FallbackSampler(std::move(cache), app, *system, timings).run();
}

}  // namespace calidra::core
