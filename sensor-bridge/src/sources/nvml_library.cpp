#include "sources/nvml_library.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calidra::sensor_bridge {
namespace {

namespace fs = std::filesystem;

// The bridge may run as root, so a library named by a directory must be one that no other
// user could have replaced: it and its directory belong to root or to this user, and only
// their owner may write to them.
bool owner_only(const fs::path& path, std::string& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = path.string() + " cannot be read";
        return false;
    }
    const bool trusted_owner = status.st_uid == 0 || status.st_uid == ::geteuid();
    if (!trusted_owner || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = path.string() + " is writable by another user; not loaded";
        return false;
    }
    return true;
}

template <typename Function>
void resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
}

}  // namespace

std::unique_ptr<NvmlLibrary> NvmlLibrary::open(const fs::path& directory, std::string& error) {
    std::string location = kFileName;
    if (!directory.empty()) {
        const auto file = directory / kFileName;
        if (!owner_only(directory, error) || !owner_only(file, error)) return nullptr;
        location = file.string();
    }
    void* handle = ::dlopen(location.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : location + " cannot be loaded";
        return nullptr;
    }
    std::unique_ptr<NvmlLibrary> library(new NvmlLibrary(handle));
    decltype(&nvmlInit_v2) init = nullptr;
    resolve(handle, "nvmlInit_v2", init);
    resolve(handle, "nvmlShutdown", library->shutdown_);
    resolve(handle, "nvmlErrorString", library->error_string_);
    resolve(handle, "nvmlDeviceGetHandleByPciBusId_v2", library->get_handle_by_pci_bus_id);
    resolve(handle, "nvmlDeviceGetName", library->get_name);
    if (!init || !library->shutdown_ || !library->get_handle_by_pci_bus_id || !library->get_name) {
        error = location + " lacks the functions that name and find a GPU";
        library->shutdown_ = nullptr;  // nothing to shut down
        return nullptr;
    }
    resolve(handle, "nvmlDeviceGetTemperature", library->get_temperature);
    resolve(handle, "nvmlDeviceGetFieldValues", library->get_field_values);
    resolve(handle, "nvmlDeviceGetUtilizationRates", library->get_utilization_rates);
    resolve(handle, "nvmlDeviceGetClockInfo", library->get_clock_info);
    resolve(handle, "nvmlDeviceGetPowerUsage", library->get_power_usage);
    resolve(handle, "nvmlDeviceGetMemoryInfo", library->get_memory_info);
    resolve(handle, "nvmlDeviceGetNumFans", library->get_num_fans);
    resolve(handle, "nvmlDeviceGetFanSpeed_v2", library->get_fan_speed);
    resolve(handle, "nvmlDeviceGetFanSpeedRPM", library->get_fan_speed_rpm);

    // Attaches to no GPU yet: each is attached when its handle is asked for.
    if (const auto result = init(); result != NVML_SUCCESS) {
        error = "nvmlInit_v2 failed: " + library->error_text(result);
        library->shutdown_ = nullptr;
        return nullptr;
    }
    return library;
}

NvmlLibrary::~NvmlLibrary() {
    if (shutdown_) shutdown_();
    ::dlclose(handle_);
}

std::string NvmlLibrary::error_text(nvmlReturn_t result) const {
    const char* text = error_string_ ? error_string_(result) : nullptr;
    return text != nullptr ? std::string(text) : "NVML error " + std::to_string(result);
}

}  // namespace calidra::sensor_bridge
