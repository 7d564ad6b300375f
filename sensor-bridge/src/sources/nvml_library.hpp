#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sources/nvml_api.hpp"

namespace calidra::sensor_bridge {

// NVIDIA's management library, loaded at run time so that the bridge needs neither the
// driver's headers to build nor the driver to run. Initialised while it is open.
class NvmlLibrary {
  public:
    // The file name the driver installs, found through the system's library search.
    static constexpr auto kFileName = "libnvidia-ml.so.1";

    // Loads the library from `directory` when one is given (tests load a stand-in there),
    // else through the system's search, and initialises it. Nothing, with `error` saying
    // why, when it is not there, lacks a function the bridge needs, or fails to initialise.
    static std::unique_ptr<NvmlLibrary> open(const std::filesystem::path& directory,
                                             std::string& error);

    NvmlLibrary(const NvmlLibrary&) = delete;
    NvmlLibrary& operator=(const NvmlLibrary&) = delete;
    ~NvmlLibrary();

    // "GPU is lost", or the code in figures where the library has no text for it.
    std::string error_text(nvmlReturn_t result) const;

    // Always resolved.
    decltype(&nvmlDeviceGetHandleByPciBusId_v2) get_handle_by_pci_bus_id = nullptr;
    decltype(&nvmlDeviceGetName) get_name = nullptr;
    // Resolved where the driver has them (older drivers lack the fan functions); a sensor
    // whose function is missing is not offered.
    decltype(&nvmlDeviceGetTemperature) get_temperature = nullptr;
    decltype(&nvmlDeviceGetFieldValues) get_field_values = nullptr;
    decltype(&nvmlDeviceGetUtilizationRates) get_utilization_rates = nullptr;
    decltype(&nvmlDeviceGetClockInfo) get_clock_info = nullptr;
    decltype(&nvmlDeviceGetPowerUsage) get_power_usage = nullptr;
    decltype(&nvmlDeviceGetMemoryInfo) get_memory_info = nullptr;
    decltype(&nvmlDeviceGetNumFans) get_num_fans = nullptr;
    decltype(&nvmlDeviceGetFanSpeed_v2) get_fan_speed = nullptr;
    decltype(&nvmlDeviceGetFanSpeedRPM) get_fan_speed_rpm = nullptr;

  private:
    explicit NvmlLibrary(void* handle) : handle_(handle) {}

    void* handle_;
    decltype(&nvmlShutdown) shutdown_ = nullptr;
    decltype(&nvmlErrorString) error_string_ = nullptr;
};

}  // namespace calidra::sensor_bridge
