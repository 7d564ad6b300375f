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

// The values of a batch by sensor id.
std::map<std::string, double> values_by_id(const SensorSet& sensors, const ReadingBatch& batch);

}  // namespace calidra::sensor_bridge::testing_support
