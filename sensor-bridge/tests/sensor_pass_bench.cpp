// One pass over 200 hwmon files (target: under 0.5 ms), alone and with the readings message
// written, on a generated tree of ten board chips with twenty temperature channels each; and
// one NVML pass over one NVIDIA card answered by the tests' stand-in library (target: under
// 0.5 ms; with the real library the time is the driver's).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "monitor/messages.hpp"
#include "sensor_set.hpp"

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;

// Ten chips of twenty channels make the 200 sensors that BM_SamplePass checks for.
constexpr int kChips = 10;
constexpr int kChannelsPerChip = 20;

class GeneratedMachine {
  public:
    // The process id keeps concurrent runs apart, and remove_all clears anything left under the
    // same name before the tree is built.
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
            // The relative target resolves from sys/class/hwmon up to sys and then down into
            // devices, the same way a hwmon class entry points into the device tree.
            fs::create_symlink(fs::path("../..") / relative, root_ / "sys/class/hwmon" / hwmon);
            std::ofstream(dir / "name") << "nct6798\n";
            for (int channel = 1; channel <= kChannelsPerChip; ++channel) {
                const auto prefix = "temp" + std::to_string(channel);
                // Channel 1 holds 30250 and channel 20 holds 35000, so every channel is a distinct
                // parsable number.
                std::ofstream(dir / (prefix + "_input")) << 30000 + channel * 250 << '\n';
                std::ofstream(dir / (prefix + "_label")) << "AUXTIN" << channel << '\n';
            }
        }
    }
    // Removing the whole root also deletes the class links and every chip directory.
    ~GeneratedMachine() { fs::remove_all(root_); }

    // The fourth root is left empty, unlike the NVIDIA machine below, which fills it with the
    // library directory.
    SystemRoots roots() const { return {root_ / "sys", root_ / "proc", root_ / "dev", {}}; }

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
        // Passing the batch's data to DoNotOptimize keeps the pass from being optimized away.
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
        // Clearing keeps the buffer's capacity and leaves exactly one message, so the bytes
        // counter reports the size of the last one.
        message.clear();
        const auto& batch = sensors.sample(std::chrono::steady_clock::now());
        append_readings(message, sensors.catalog(), batch, MessageStamp{4242, 1'700'000'000'000});
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_SamplePassAndWriteReadings)->Unit(benchmark::kMicrosecond);

// A machine with one awake NVIDIA card and nothing else, and the stand-in scripted for it.
class GeneratedNvidiaMachine {
  public:
    GeneratedNvidiaMachine()
        : root_(fs::temp_directory_path() /
                ("calidra-bridge-nvml-bench-" + std::to_string(::getpid()))),
          stand_in_(::dlopen((fs::path(CALIDRA_NVML_STAND_IN_DIR) / "libnvidia-ml.so.1").c_str(),
                             RTLD_NOW | RTLD_LOCAL)) {
        fs::remove_all(root_);
        const auto card = root_ / "sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0";
        fs::create_directories(card / "power");
        std::ofstream(card / "vendor") << "0x10de\n";
        std::ofstream(card / "class") << "0x030000\n";
        std::ofstream(card / "power/runtime_status") << "active\n";
        fs::create_directories(root_ / "sys/bus/pci/drivers/nvidia");
        // The card's driver link points into the nvidia driver directory, and the bus entry below
        // links back to the card.
        fs::create_symlink(root_ / "sys/bus/pci/drivers/nvidia", card / "driver");
        fs::create_directories(root_ / "sys/bus/pci/devices");
        fs::create_symlink(card, root_ / "sys/bus/pci/devices/0000:01:00.0");
        if (stand_in_ == nullptr) return;
        // The dlsym result is cast to a function taking the script text: one line per answer,
        // giving the bus address, a key and a value.
        const auto script = reinterpret_cast<void (*)(const char*)>(
            ::dlsym(stand_in_, "calidra_nvml_stand_in_script"));
        script(
            "0000:01:00.0 name NVIDIA GeForce RTX 4080\n"
            "0000:01:00.0 temperature 64\n0000:01:00.0 memory-temperature 70\n"
            "0000:01:00.0 utilization-gpu 97\n0000:01:00.0 utilization-memory 60\n"
            "0000:01:00.0 clock-graphics 2745\n0000:01:00.0 clock-memory 11201\n"
            "0000:01:00.0 power-mw 305120\n0000:01:00.0 memory-used 12884901888\n"
            "0000:01:00.0 fans 2\n0000:01:00.0 fan-percent-0 61\n0000:01:00.0 fan-percent-1 61\n"
            "0000:01:00.0 fan-rpm-0 1710\n0000:01:00.0 fan-rpm-1 1702\n");
    }
    ~GeneratedNvidiaMachine() {
        fs::remove_all(root_);
        // The handle is closed only if loading succeeded.
        if (stand_in_ != nullptr) ::dlclose(stand_in_);
    }

    SystemRoots roots() const {
        // Discovery is pointed at the same directory the constructor loaded the library from.
        return {root_ / "sys", root_ / "proc", root_ / "dev", CALIDRA_NVML_STAND_IN_DIR};
    }

  private:
    fs::path root_;
    void* stand_in_;
};

void BM_NvmlPass(benchmark::State& state) {
    const GeneratedNvidiaMachine machine;
    auto sensors = SensorSet::discover(machine.roots(), [] {});
    constexpr std::size_t kCardSensors = 12;  // 8 figures, RPM and percent of two fans
    if (sensors.catalog().sensors().size() != kCardSensors)
        state.SkipWithError("the stand-in's card was not discovered whole");
    for (auto _ : state) {
        const auto& batch = sensors.sample(std::chrono::steady_clock::now());
        benchmark::DoNotOptimize(batch.readings().data());
    }
    state.counters["sensors"] = static_cast<double>(sensors.catalog().sensors().size());
}
BENCHMARK(BM_NvmlPass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace calidra::sensor_bridge

BENCHMARK_MAIN();
