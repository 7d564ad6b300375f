#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/records.hpp"
#include "model/sensor_types.hpp"
#include "protocol/wire_records.hpp"

namespace calidra::bridge {

// The readings and CPU metrics of one "readings" message.
struct ReadingsBatch {
    std::vector<model::SensorReading> readings;
    model::CpuMetrics metrics;
};

// The bridge's sensor type text lower-cased and looked up; unknown text becomes `level`,
// with a log line each time.
model::SensorType map_sensor_type(std::string_view text);

// Turns one launched bridge's decoded messages into the published records: what its
// accepted discovery said (sensors, hardware, elevation), and each batch of readings read
// against that. A relaunched bridge starts with a new one. The connection only carries the
// lines; the supervisor decides which discovery to take.
class MessageInterpreter {
  public:
    // Takes over a "discovery" message: elevation, sensor list and hardware list, each
    // only when the message carries it; writes the discovery report.
    void apply_discovery(const protocol::BridgeMessage& discovery);

    ReadingsBatch interpret_readings(const std::vector<protocol::BridgeReading>& readings) const;

    // Fills the diagnostics' fields that come from the discovery. Given the ids of a
    // readings batch, the discovered sensors that the batch did not report are listed as
    // ignored.
    void describe(model::BridgeDiagnostics& diagnostics,
                  const std::unordered_set<std::string>* reported_ids = nullptr) const;

    const std::vector<model::SensorInfo>& sensors() const { return sensors_; }

  private:
    // What the metrics need to know about a discovered processor sensor.
    struct CpuSensorRole {
        bool total_load = false;
        bool package_power = false;
    };

    std::vector<model::SensorInfo> sensors_;
    std::vector<std::string> hardware_list_;
    bool elevated_ = false;
    // The first "CPU" sensor of each id in `sensors_`, rebuilt with it.
    std::unordered_map<std::string, CpuSensorRole> cpu_sensors_;
};

}  // namespace calidra::bridge
