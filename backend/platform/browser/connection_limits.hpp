#pragma once

#include <chrono>
#include <cstddef>

namespace calidra::platform {

struct ConnectionLimits {
    // Connections open at once, well below any descriptor limit so that the rest of the
    // program (the bridge's listener and socket) always finds descriptors. A connection
    // beyond this closes an idle one, first those that never had a request answered and
    // the one that has waited longest among them, or is closed itself when every
    // connection is busy answering.
    std::size_t max_connections = 64;
    // A request must arrive whole, head and body, this long after its first byte; an idle
    // connection waits this long for the first byte of its next request.
    std::chrono::milliseconds request_timeout{5000};
    // A client that takes no data for this long is given up.
    std::chrono::milliseconds write_timeout{5000};
    // Requests on one connection before it is closed.
    std::size_t requests_per_connection = 100;
    std::size_t max_request_head = 32 * 1024;
    // Counted on the wire, chunk framing included, before anything is buffered.
    std::size_t max_request_body = 64 * 1024;
};

}  // namespace calidra::platform
