// One pass over 200 hwmon files (target: under 0.5 ms), alone and with the readings message
// written, on a generated tree of ten board chips with twenty temperature channels each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "protocol/messages.hpp"
#include "sensor_set.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;

constexpr int kChips = 10;
constexpr int kChannelsPerChip = 20;

class GeneratedMachine {
  public:
    GeneratedMachine()
        : root_(fs::temp_directory_path() /
                ("calidra-bridge-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        for (int chip = 0; chip < kChips; ++chip) {
            const auto hwmon = "hwmon" + std::to_string(chip);
            const auto relative =
                fs::path("devices/platform/nct6775." + std::to_string(656 + chip)) / "hwmon" /
                hwmon;
            const auto dir = root_ / "sys" / relative;
            fs::create_directories(dir);
            fs::create_directories(root_ / "sys/class/hwmon");
            fs::create_symlink(fs::path("../..") / relative, root_ / "sys/class/hwmon" / hwmon);
            std::ofstream(dir / "name") << "nct6798\n";
            for (int channel = 1; channel <= kChannelsPerChip; ++channel) {
                const auto prefix = "temp" + std::to_string(channel);
                std::ofstream(dir / (prefix + "_input")) << 30000 + channel * 250 << '\n';
                std::ofstream(dir / (prefix + "_label")) << "AUXTIN" << channel << '\n';
            }
        }
    }
    ~GeneratedMachine() { fs::remove_all(root_); }

    SystemRoots roots() const { return {root_ / "sys", root_ / "proc", root_ / "dev"}; }

  private:
    fs::path root_;
};

void BM_SamplePass(benchmark::State& state) {
    const GeneratedMachine machine;
    auto sensors = SensorSet::discover(machine.roots(), [] {});
    if (sensors.catalog().sensors().size() != kChips * kChannelsPerChip)
        state.SkipWithError("the generated tree was not discovered whole");
    for (auto _ : state) {
        const auto& batch = sensors.sample(std::chrono::steady_clock::now());
        benchmark::DoNotOptimize(batch.readings().data());
    }
    state.counters["sensors"] = static_cast<double>(sensors.catalog().sensors().size());
}
BENCHMARK(BM_SamplePass)->Unit(benchmark::kMicrosecond);

void BM_SamplePassAndWriteReadings(benchmark::State& state) {
    const GeneratedMachine machine;
    auto sensors = SensorSet::discover(machine.roots(), [] {});
    std::string message;
    for (auto _ : state) {
        message.clear();
        const auto& batch = sensors.sample(std::chrono::steady_clock::now());
        append_readings(message, sensors.catalog(), batch, MessageStamp{4242, 1'700'000'000'000});
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_SamplePassAndWriteReadings)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace calidra::sensor_bridge

BENCHMARK_MAIN();
