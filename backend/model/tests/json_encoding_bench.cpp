// Encoding cost of the records the back end publishes most: a readings batch and a sensor
// list of 300 entries, against building and dumping the same JSON with nlohmann's
// ordered_json as the baseline. Both sides must produce the same text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "model/records_json.hpp"

namespace calidra::model {
namespace {

constexpr int kCount = 300;

std::vector<SensorReading> make_readings() {
    std::vector<SensorReading> readings;
    for (int i = 0; i < kCount; ++i) {
        readings.push_back({"/amdcpu/0/temperature/" + std::to_string(i), 35.0 + i * 0.37,
                            1765800000000ULL + static_cast<std::uint64_t>(i), Confidence::high,
                            SensorSource::libreHardwareMonitor});
    }
    return readings;
}

std::vector<SensorInfo> make_sensors() {
    std::vector<SensorInfo> sensors;
    for (int i = 0; i < kCount; ++i) {
        sensors.push_back({"/amdcpu/0/temperature/" + std::to_string(i),
                           "CPU Core #" + std::to_string(i + 1), "CPU", "active",
                           static_cast<SensorType>(i % 11), SensorSource::libreHardwareMonitor,
                           "AMD Ryzen 9 7950X 16-Core Processor"});
    }
    return sensors;
}

std::string baseline(const std::vector<SensorReading>& readings) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& r : readings) {
        array.push_back({{"sensorId", r.sensorId},
                         {"temperature", r.temperature},
                         {"timestamp", r.timestamp},
                         {"confidence", json_name(r.confidence)},
                         {"source", json_name(r.source)}});
    }
    return array.dump();
}

std::string baseline(const std::vector<SensorInfo>& sensors) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& s : sensors) {
        array.push_back({{"id", s.id},
                         {"name", s.name},
                         {"category", s.category},
                         {"status", s.status},
                         {"sensorType", json_name(s.sensorType)},
                         {"source", json_name(s.source)},
                         {"hardwareName", s.hardwareName}});
    }
    return array.dump();
}

template <typename Records>
void require_identical_text(const Records& records) {
    if (to_json(records) != baseline(records)) {
        std::fputs("encoding differs from the nlohmann baseline\n", stderr);
        std::exit(1);
    }
}

void BM_EncodeReadings(benchmark::State& state) {
    const auto readings = make_readings();
    require_identical_text(readings);
    for (auto _ : state)
        benchmark::DoNotOptimize(to_json(readings));
}

void BM_EncodeReadingsNlohmannBaseline(benchmark::State& state) {
    const auto readings = make_readings();
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline(readings));
}

void BM_EncodeSensors(benchmark::State& state) {
    const auto sensors = make_sensors();
    require_identical_text(sensors);
    for (auto _ : state)
        benchmark::DoNotOptimize(to_json(sensors));
}

void BM_EncodeSensorsNlohmannBaseline(benchmark::State& state) {
    const auto sensors = make_sensors();
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline(sensors));
}

BENCHMARK(BM_EncodeReadings);
BENCHMARK(BM_EncodeReadingsNlohmannBaseline);
BENCHMARK(BM_EncodeSensors);
BENCHMARK(BM_EncodeSensorsNlohmannBaseline);

}  // namespace
}  // namespace calidra::model

BENCHMARK_MAIN();
