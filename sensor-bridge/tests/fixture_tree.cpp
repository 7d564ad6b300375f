#include "fixture_tree.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

namespace calidra::sensor_bridge::testing_support {

namespace fs = std::filesystem;

namespace {

fs::path fresh_directory(std::string_view name) {
    static std::atomic<int> counter{0};
    return fs::path(::testing::TempDir()) /
           ("calidra-bridge-" + std::string(name) + "-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter++));
}

}  // namespace

FixtureTree::FixtureTree(std::string_view name) : root_(fresh_directory(name)) {
    fs::remove_all(root_);
    fs::copy(fs::path(CALIDRA_BRIDGE_FIXTURES_DIR) / name, root_,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

FixtureTree::~FixtureTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

SystemRoots FixtureTree::roots() const {
    return {root_ / "sys", root_ / "proc", root_ / "dev"};
}

void FixtureTree::advance() const {
    const auto next = root_ / "next";
    if (!fs::exists(next)) return;
    for (const auto& entry : fs::recursive_directory_iterator(next)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream source(entry.path());
        const std::string content((std::istreambuf_iterator<char>(source)),
                                  std::istreambuf_iterator<char>());
        write(fs::relative(entry.path(), next), content);
    }
}

void FixtureTree::write(const fs::path& relative, std::string_view content) const {
    std::ofstream file(root_ / relative, std::ios::trunc);
    file << content;
    ASSERT_TRUE(file.good()) << "cannot write " << (root_ / relative);
}

std::map<std::string, double> values_by_id(const SensorSet& sensors, const ReadingBatch& batch) {
    std::map<std::string, double> values;
    for (const auto& reading : batch.readings())
        values[sensors.catalog().sensors()[reading.sensor].id] = reading.value;
    return values;
}

}  // namespace calidra::sensor_bridge::testing_support
