// A stand-in for NVIDIA's management library, built as libnvidia-ml.so.1 for the tests: the
// functions the bridge uses, answering from a script instead of a driver. The bridge loads it
// through the same dlopen as the real library, from the directory its tests name.
//
// A script is lines of "{bus id} {key} {value}" ("0000:01:00.0 temperature 61"); a value of
// "error N" makes the call answer NVML error N, a key with no line answers "not supported".
// "{bus id} lost" makes every call about that card answer "GPU is lost", and
// "init error N" makes nvmlInit_v2 fail. nvmlInit_v2 reads the file named by
// CALIDRA_NVML_STAND_IN_SCRIPT when it is set; tests in the same process script it through
// calidra_nvml_stand_in_script instead and count the calls made about a card.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "sources/nvml_api.hpp"

struct nvmlDevice_st {
    std::map<std::string, std::string> answers;
    bool lost = false;
    unsigned calls = 0;
};

namespace {

struct StandIn {
    std::mutex mutex;
    std::map<std::string, nvmlDevice_st> cards;  // by bus id; nodes never move
    std::string init_answer;
};

StandIn& stand_in() {
    static StandIn instance;
    return instance;
}

void apply_line(const std::string& line) {
    std::istringstream words(line);
    std::string subject;
    std::string key;
    if (!(words >> subject) || subject.starts_with("#")) return;
    std::string value;
    std::getline(words >> std::ws, value);
    auto& state = stand_in();
    if (subject == "init") {
        state.init_answer = value;
        return;
    }
    std::istringstream rest(value);
    rest >> key;
    std::getline(rest >> std::ws, value);
    auto& card = state.cards[subject];
    if (key == "lost") {
        card.lost = true;
    } else {
        card.answers[key] = value;
    }
}

void apply_script(const std::string& script) {
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        apply_line(line);
}

// The scripted answer for `key`, as a number in `value`, or the error it names.
nvmlReturn_t answer(nvmlDevice_t card, const std::string& key, double& value) {
    std::lock_guard lock(stand_in().mutex);
    ++card->calls;
    if (card->lost) return NVML_ERROR_GPU_IS_LOST;
    const auto found = card->answers.find(key);
    if (found == card->answers.end()) return NVML_ERROR_NOT_SUPPORTED;
    const auto& text = found->second;
    if (text.starts_with("error ")) return std::atoi(text.c_str() + 6);
    value = std::strtod(text.c_str(), nullptr);
    return NVML_SUCCESS;
}

template <typename Number>
nvmlReturn_t answer_into(nvmlDevice_t card, const std::string& key, Number* out) {
    double value = 0;
    const auto result = answer(card, key, value);
    if (result == NVML_SUCCESS) *out = static_cast<Number>(value);
    return result;
}

}  // namespace

extern "C" {

void calidra_nvml_stand_in_script(const char* script) {
    std::lock_guard lock(stand_in().mutex);
    stand_in().cards.clear();
    stand_in().init_answer.clear();
    apply_script(script);
}

void calidra_nvml_stand_in_add(const char* lines) {
    std::lock_guard lock(stand_in().mutex);
    apply_script(lines);
}

unsigned calidra_nvml_stand_in_calls(const char* bus_id) {
    std::lock_guard lock(stand_in().mutex);
    const auto found = stand_in().cards.find(bus_id);
    return found == stand_in().cards.end() ? 0 : found->second.calls;
}

nvmlReturn_t nvmlInit_v2() {
    auto& state = stand_in();
    std::lock_guard lock(state.mutex);
    if (const char* path = std::getenv("CALIDRA_NVML_STAND_IN_SCRIPT")) {
        std::ifstream file(path);
        std::stringstream script;
        script << file.rdbuf();
        state.cards.clear();
        state.init_answer.clear();
        apply_script(script.str());
    }
    if (state.init_answer.starts_with("error ")) return std::atoi(state.init_answer.c_str() + 6);
    return NVML_SUCCESS;
}

nvmlReturn_t nvmlShutdown() {
    return NVML_SUCCESS;
}

const char* nvmlErrorString(nvmlReturn_t result) {
    switch (result) {
        case NVML_ERROR_GPU_IS_LOST:
            return "GPU is lost";
        case NVML_ERROR_NO_PERMISSION:
            return "Insufficient Permissions";
        case NVML_ERROR_DRIVER_NOT_LOADED:
            return "Driver Not Loaded";
        default:
            return "Unknown Error";
    }
}

nvmlReturn_t nvmlDeviceGetHandleByPciBusId_v2(const char* pci_bus_id, nvmlDevice_t* device) {
    std::lock_guard lock(stand_in().mutex);
    const auto found = stand_in().cards.find(pci_bus_id);
    if (found == stand_in().cards.end()) return NVML_ERROR_NOT_FOUND;
    ++found->second.calls;
    if (found->second.lost) return NVML_ERROR_GPU_IS_LOST;
    *device = &found->second;
    return NVML_SUCCESS;
}

nvmlReturn_t nvmlDeviceGetName(nvmlDevice_t device, char* name, unsigned int length) {
    std::lock_guard lock(stand_in().mutex);
    ++device->calls;
    const auto found = device->answers.find("name");
    if (found == device->answers.end()) return NVML_ERROR_NOT_SUPPORTED;
    std::strncpy(name, found->second.c_str(), length - 1);
    name[length - 1] = '\0';
    return NVML_SUCCESS;
}

nvmlReturn_t nvmlDeviceGetTemperature(nvmlDevice_t device, int sensor, unsigned int* celsius) {
    if (sensor != NVML_TEMPERATURE_GPU) return NVML_ERROR_NOT_SUPPORTED;
    return answer_into(device, "temperature", celsius);
}

nvmlReturn_t nvmlDeviceGetFieldValues(nvmlDevice_t device, int count, nvmlFieldValue_t* values) {
    for (int i = 0; i < count; ++i) {
        auto& field = values[i];
        field.valueType = NVML_VALUE_TYPE_UNSIGNED_INT;
        field.nvmlReturn = field.fieldId == NVML_FI_DEV_MEMORY_TEMP
                               ? answer_into(device, "memory-temperature", &field.value.uiVal)
                               : NVML_ERROR_NOT_SUPPORTED;
        if (field.nvmlReturn == NVML_ERROR_GPU_IS_LOST) return NVML_ERROR_GPU_IS_LOST;
    }
    return NVML_SUCCESS;
}

nvmlReturn_t nvmlDeviceGetUtilizationRates(nvmlDevice_t device, nvmlUtilization_t* utilization) {
    if (const auto result = answer_into(device, "utilization-gpu", &utilization->gpu);
        result != NVML_SUCCESS)
        return result;
    return answer_into(device, "utilization-memory", &utilization->memory);
}

nvmlReturn_t nvmlDeviceGetClockInfo(nvmlDevice_t device, int type, unsigned int* megahertz) {
    if (type == NVML_CLOCK_GRAPHICS) return answer_into(device, "clock-graphics", megahertz);
    if (type == NVML_CLOCK_MEM) return answer_into(device, "clock-memory", megahertz);
    return NVML_ERROR_NOT_SUPPORTED;
}

nvmlReturn_t nvmlDeviceGetPowerUsage(nvmlDevice_t device, unsigned int* milliwatts) {
    return answer_into(device, "power-mw", milliwatts);
}

nvmlReturn_t nvmlDeviceGetMemoryInfo(nvmlDevice_t device, nvmlMemory_t* memory) {
    return answer_into(device, "memory-used", &memory->used);
}

nvmlReturn_t nvmlDeviceGetNumFans(nvmlDevice_t device, unsigned int* count) {
    return answer_into(device, "fans", count);
}

nvmlReturn_t nvmlDeviceGetFanSpeed_v2(nvmlDevice_t device, unsigned int fan,
                                      unsigned int* percent) {
    return answer_into(device, "fan-percent-" + std::to_string(fan), percent);
}

nvmlReturn_t nvmlDeviceGetFanSpeedRPM(nvmlDevice_t device, nvmlFanSpeedInfo_t* speed) {
    if (speed->version != kNvmlFanSpeedInfoVersion) return 25;  // argument version mismatch
    return answer_into(device, "fan-rpm-" + std::to_string(speed->fan), &speed->speed);
}

}  // extern "C"
