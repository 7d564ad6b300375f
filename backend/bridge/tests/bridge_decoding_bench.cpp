// Decoding cost of the two largest bridge messages, a readings batch and a discovery of
// 300 entries each, against a plain DOM parse of the same text with nlohmann::json (which
// checks no field and builds no record) as the baseline; and the interpretation of a
// 300-reading batch.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "base/log.hpp"
#include "bridge/line_decoder.hpp"
#include "bridge/message_interpretation.hpp"

namespace calidra::bridge {
namespace {

// kTypes cycles every six entries, so each of the six types appears 50 times among the 300.
constexpr int kCount = 300;
constexpr const char* kTypes[] = {"Temperature", "Load", "Clock", "Power", "Fan", "Voltage"};

std::string sensor_id(int i) {
    // The id ends in the index, so ids are unique; index 7, for example, gives "/amdcpu/0/Load/7".
    return "/amdcpu/0/" + std::string(kTypes[i % 6]) + "/" + std::to_string(i);
}

std::string readings_line() {
    std::string line = R"({"type":"readings","readings":[)";
    for (int i = 0; i < kCount; ++i) {
        if (i != 0) line += ',';
        // Values step by 0.37 from 35.0 and max by 1 from 80. std::to_string prints six decimals,
        // so index 1 gives 35.370000.
        line += R"({"sensorId":")" + sensor_id(i) + R"(","value":)" +
                std::to_string(35.0 + i * 0.37) + R"(,"sensorType":")" + kTypes[i % 6] +
                R"(","min":30.125,"max":)" + std::to_string(80 + i) + "}";
    }
    return line + R"(],"timestamp":1765800000000,"pid":4242})";
}

std::string discovery_line() {
    std::string line = R"({"type":"discovery","sensors":[)";
    for (int i = 0; i < kCount; ++i) {
        if (i != 0) line += ',';
        // Every entry has category CPU and the same id as the reading of the same index. Discovery
        // therefore gives every reading a processor role.
        line += R"({"id":")" + sensor_id(i) + R"(","name":"CPU Core #)" + std::to_string(i + 1) +
                R"(","sensorType":")" + kTypes[i % 6] + R"(","identifier":")" + sensor_id(i) +
                R"(","parent":"/amdcpu/0","hardwareName":"AMD Ryzen 9 7950X 16-Core Processor",)"
                R"("hardwareType":"Cpu","category":"CPU"})";
    }
    return line +
           R"(],"hardware":[{"identifier":"/amdcpu/0","name":"AMD Ryzen 9 7950X","hardwareType":"Cpu"}],)"
           R"("isElevated":true,"timestamp":1765800000000,"pid":4242})";
}

void decode_line(benchmark::State& state, const std::string& line) {
    const base::ScopedLogCapture quiet;
    // Decoding state and log persist across iterations; each successful decode only overwrites the
    // pid and timestamp.
    LineDecodingState decoding;
    TrafficLog log;
    for (auto _ : state) {
        auto message = decode_bridge_line(decoding, log, line);
        if (!message) state.SkipWithError("the line failed to decode");
        benchmark::DoNotOptimize(message);
    }
    // Bytes times iterations lets the framework report throughput, comparable with the nlohmann
    // baseline on the same text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void parse_with_nlohmann(benchmark::State& state, const std::string& line) {
    for (auto _ : state) {
        auto document = nlohmann::json::parse(line);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_DecodeReadingsLine(benchmark::State& state) {
    decode_line(state, readings_line());
}
void BM_NlohmannParseReadingsLine(benchmark::State& state) {
    parse_with_nlohmann(state, readings_line());
}
void BM_DecodeDiscoveryLine(benchmark::State& state) {
    decode_line(state, discovery_line());
}
void BM_NlohmannParseDiscoveryLine(benchmark::State& state) {
    parse_with_nlohmann(state, discovery_line());
}

void BM_InterpretReadings(benchmark::State& state) {
    const base::ScopedLogCapture quiet;
    LineDecodingState decoding;
    TrafficLog log;
    // Both lines are decoded once outside the timed loop, so only interpret_readings is measured.
    // All names are "CPU Core #n", so no sensor is a total or package sensor, and cpu-total is the
    // average of the 50 Load readings.
    const auto discovery = decode_bridge_line(decoding, log, discovery_line());
    const auto readings = decode_bridge_line(decoding, log, readings_line());
    MessageInterpreter interpreter;
    interpreter.apply_discovery(*discovery);
    for (auto _ : state) {
        auto batch = interpreter.interpret_readings(*readings->readings);
        benchmark::DoNotOptimize(batch);
    }
    // Reported as readings per second: 300 per iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

BENCHMARK(BM_DecodeReadingsLine);
BENCHMARK(BM_NlohmannParseReadingsLine);
BENCHMARK(BM_DecodeDiscoveryLine);
BENCHMARK(BM_NlohmannParseDiscoveryLine);
BENCHMARK(BM_InterpretReadings);

}  // namespace
}  // namespace calidra::bridge

BENCHMARK_MAIN();
