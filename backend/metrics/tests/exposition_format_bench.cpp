// Formatting /metrics for a machine with 1000 sensors; the target is 2 ms per scrape.
#include <benchmark/benchmark.h>

#include "metrics/exposition_format.hpp"

namespace calidra::metrics {
namespace {

// Builds 1000 sensors that cycle through SensorType values 0 to 10. Each has one reading stamped
// at the snapshot's own time, so none is dropped as old.
MetricsSnapshot thousand_sensors() {
    constexpr int kCount = 1000;
    constexpr std::uint64_t kNow = 1'765'800'000'000;
    MetricsSnapshot snapshot;
    snapshot.taken_at = kNow;
    for (int i = 0; i < kCount; ++i) {
        const auto id = "/lpc/nct6798d/0/sensor/" + std::to_string(i);
        snapshot.sensors.push_back({id, "Sensor #" + std::to_string(i + 1), "Motherboard", "active",
                                    static_cast<model::SensorType>(i % 11),
                                    model::SensorSource::libreHardwareMonitor,
                                    "ASUS ROG STRIX X670E-E GAMING WIFI"});
        // Values rise by 0.37 per sensor from 35.0; sensor 999 reads 35 + 999 × 0.37 = 404.63, so
        // the printed numbers vary in length.
        snapshot.readings.push_back({id, 35.0 + i * 0.37, kNow});
    }
    snapshot.health.bridge_connected = true;
    snapshot.health.last_payload_timestamp = kNow;
    return snapshot;
}

void BM_FormatThousandSensors(benchmark::State& state) {
    // The snapshot is built once outside the timed loop, so only format_exposition is measured.
    // DoNotOptimize keeps its result from being discarded.
    const auto snapshot = thousand_sensors();
    const ExpositionSettings settings{.version = "0.1.1"};
    for (auto _ : state)
        benchmark::DoNotOptimize(format_exposition(snapshot, settings));
}
BENCHMARK(BM_FormatThousandSensors)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace calidra::metrics

BENCHMARK_MAIN();
