#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "sensor_set.hpp"
#include "sources/system_roots.hpp"

namespace calidra::sensor_bridge::testing_support {

// A private copy of a captured machine under tests/fixtures, which a test may change: files
// are rewritten in place, as the kernel does, so the bridge's open files see the change.
class FixtureTree {
  public:
    explicit FixtureTree(std::string_view name);
    ~FixtureTree();
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    SystemRoots roots() const;

    // Copies the files under the fixture's next/ over it: the machine one second later.
    void advance() const;

    // Rewrites one file, `relative` to the root.
    void write(const std::filesystem::path& relative, std::string_view content) const;

  private:
    std::filesystem::path root_;
};

// The tests' stand-in for NVIDIA's library (tests/nvml_stand_in), loaded into the test
// process. The bridge's own dlopen of the same file gets this same instance, so a test
// scripts here what the bridge will be told.
class NvmlStandIn {
  public:
    NvmlStandIn();
    ~NvmlStandIn();
    NvmlStandIn(const NvmlStandIn&) = delete;
    NvmlStandIn& operator=(const NvmlStandIn&) = delete;

    // Replaces the script; see the stand-in's source for its lines.
    void script(const std::string& text) const;
    // Adds lines to it, for a change while the bridge runs.
    void add(const std::string& lines) const;
    // How many calls were made about the card.
    unsigned calls(const std::string& bus_id) const;

  private:
    void* handle_;
};

// The values of a batch by sensor id.
std::map<std::string, double> values_by_id(const SensorSet& sensors, const ReadingBatch& batch);

}  // namespace calidra::sensor_bridge::testing_support
