#pragma once

#include "options.hpp"

namespace calidra::sensor_bridge {

// The bridge's whole life: connect to the monitor, send heartbeats while a scan of the
// hardware takes longer than a second, the discovery, then readings every interval until the
// monitor sends "quit" or closes the connection. Returns the process exit status: 0 after a normal
// end, 1 when the monitor cannot be reached or no sensor can be read (the monitor is told why).
int run_bridge_session(const BridgeOptions& options);

}  // namespace calidra::sensor_bridge
