#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog.hpp"
#include "sources/sensor_source.hpp"
#include "sources/system_roots.hpp"

namespace calidra::sensor_bridge {

// Every sensor the machine exposes, found once, and the passes that read them.
class SensorSet {
  public:
    // Reported in this order: the processor, graphics cards, drives, the board's chips,
    // anything else. `on_progress` runs between devices, so a caller can show it is alive.
    static SensorSet discover(const SystemRoots& roots, const std::function<void()>& on_progress);

    const Catalog& catalog() const { return catalog_; }
    bool empty() const { return catalog_.sensors().empty(); }

    // Why devices or sensors were passed over, one line each.
    const std::vector<std::string>& notes() const { return notes_; }

    // Reads every sensor that can be read now. The first pass only starts the counters
    // that rates are computed from (load, throughput, power), so it lacks those.
    const ReadingBatch& sample(SteadyTime now);

  private:
    template <typename Source>
    void add_source(std::unique_ptr<Source> source);

    Catalog catalog_;
    std::vector<std::unique_ptr<SensorSource>> sources_;
    std::vector<std::string> notes_;
    std::optional<ReadingBatch> batch_;
    std::uint64_t pass_number_ = 0;
};

}  // namespace calidra::sensor_bridge
