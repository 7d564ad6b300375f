#pragma once

#include <vector>

#include "model/records.hpp"

namespace calidra::model {

// Keeps the batches of readings the back end publishes, after they are in the cache.
class ReadingsRecorder {
  public:
    virtual ~ReadingsRecorder() = default;

    // Called on the thread that publishes, so it only hands the batch over and returns at
    // once; it never waits for a disk.
    virtual void record(const std::vector<SensorReading>& readings) noexcept = 0;
};

}  // namespace calidra::model
