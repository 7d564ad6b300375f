#include "fixture_tree.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

namespace calidra::sensor_bridge::testing_support {

namespace fs = std::filesystem;

namespace {

// The process id keeps trees of parallel test processes apart, and the counter keeps apart trees
// made within one process, even for the same fixture.
fs::path fresh_directory(std::string_view name) {
    static std::atomic<int> counter{0};
    return fs::path(::testing::TempDir()) /
           ("calidra-bridge-" + std::string(name) + "-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter++));
}

}  // namespace

FixtureTree::FixtureTree(std::string_view name) : root_(fresh_directory(name)) {
    // Clears anything left at the path so the copy starts from nothing; this overload of fs::copy
    // throws if the fixture cannot be copied.
    fs::remove_all(root_);
    fs::copy(fs::path(CALIDRA_BRIDGE_FIXTURES_DIR) / name, root_,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

FixtureTree::~FixtureTree() {
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    fs::remove_all(root_, ignored);
}

SystemRoots FixtureTree::roots() const {
    return {root_ / "sys", root_ / "proc", root_ / "dev", CALIDRA_NVML_STAND_IN_DIR};
}

void FixtureTree::advance() const {
    const auto next = root_ / "next";
    if (!fs::exists(next)) return;
    // Each regular file under next/ is written to the same relative path under the root; directory
    // entries themselves are skipped.
    for (const auto& entry : fs::recursive_directory_iterator(next)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream source(entry.path());
        const std::string content((std::istreambuf_iterator<char>(source)),
                                  std::istreambuf_iterator<char>());
        write(fs::relative(entry.path(), next), content);
    }
}

void FixtureTree::write(const fs::path& relative, std::string_view content) const {
    // std::ios::trunc empties the existing file instead of replacing it, so the file keeps its
    // identity and a descriptor already open on it reads the new content.
    std::ofstream file(root_ / relative, std::ios::trunc);
    file << content;
    // ASSERT_TRUE in a void function returns only from write, not from the calling test.
    ASSERT_TRUE(file.good()) << "cannot write " << (root_ / relative);
}

namespace {

template <typename Function>
Function stand_in_function(void* handle, const char* name) {
    // A missing symbol records a non-fatal failure that names it.
    auto* function = reinterpret_cast<Function>(::dlsym(handle, name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}

}  // namespace

NvmlStandIn::NvmlStandIn()
    : handle_(::dlopen((fs::path(CALIDRA_NVML_STAND_IN_DIR) / "libnvidia-ml.so.1").c_str(),
                       RTLD_NOW | RTLD_LOCAL)) {
    // A failed load is recorded with dlerror's message; construction goes on with a null handle,
    // which the destructor checks for.
    EXPECT_NE(handle_, nullptr) << ::dlerror();
}

NvmlStandIn::~NvmlStandIn() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

void NvmlStandIn::script(const std::string& text) const {
    stand_in_function<void (*)(const char*)>(handle_, "calidra_nvml_stand_in_script")(text.c_str());
}

void NvmlStandIn::add(const std::string& lines) const {
    stand_in_function<void (*)(const char*)>(handle_, "calidra_nvml_stand_in_add")(lines.c_str());
}

unsigned NvmlStandIn::calls(const std::string& bus_id) const {
    return stand_in_function<unsigned (*)(const char*)>(
        handle_, "calidra_nvml_stand_in_calls")(bus_id.c_str());
}

// Each reading's sensor field indexes the catalog's sensor list; a later reading with the same id
// overwrites an earlier one.
std::map<std::string, double> values_by_id(const SensorSet& sensors, const ReadingBatch& batch) {
    std::map<std::string, double> values;
    for (const auto& reading : batch.readings())
        values[sensors.catalog().sensors()[reading.sensor].id] = reading.value;
    return values;
}

}  // namespace calidra::sensor_bridge::testing_support
