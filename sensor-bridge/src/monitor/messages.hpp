#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog.hpp"

// The JSON lines the bridge sends to the monitor, each appended to `out` with its line feed.
namespace calidra::sensor_bridge {

// Carried by every message: the bridge's process id and the time of writing, in
// milliseconds since the Unix epoch.
struct MessageStamp {
    std::uint32_t pid = 0;
    std::uint64_t timestamp = 0;
};

void append_heartbeat(std::string& out, const MessageStamp& stamp);

// The complete sensor and hardware lists; devices without sensors are left out.
void append_discovery(std::string& out, const Catalog& catalog, bool elevated,
                      const MessageStamp& stamp);

void append_readings(std::string& out, const Catalog& catalog, const ReadingBatch& batch,
                     const MessageStamp& stamp);

void append_error(std::string& out, std::string_view error, const MessageStamp& stamp);

}  // namespace calidra::sensor_bridge
