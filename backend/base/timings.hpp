#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace calidra::base {

using std::chrono::milliseconds;

// Every wait and pause of the back end. The program always runs with these defaults;
// tests pass shortened copies so that scenarios of minutes finish in seconds.
struct Timings {
    // Supervisor: the start-up wait for the first discovery counts from the thread's start.
    milliseconds discovery_budget{15000};
    milliseconds startup_receive_timeout{500};
    milliseconds main_receive_timeout{3000};
    std::uint32_t failure_limit = 5;
    milliseconds restart_pause{2000};
    milliseconds post_restart_receive_timeout{15000};
    milliseconds failed_restart_pause{5000};

    // Bridge launch and connection.
    milliseconds stale_bridge_pause{200};
    milliseconds accept_deadline{15000};
    milliseconds accept_poll_interval{100};
    milliseconds close_pause{500};
    // Every line a bridge sends is logged for this long after its launch; afterwards only
    // undecodable lines and a summary per interval.
    milliseconds bridge_log_detail_period{60000};
    milliseconds bridge_log_summary_interval{60000};

    // Fallback sampler.
    milliseconds sampler_start_pause{500};
    milliseconds sampler_pass_pause{1000};
};

// A timing as the log and the diagnostics write it in seconds: "15" for the default
// waits, "0.2" for a test's 200 ms.
inline std::string seconds_text(milliseconds timing) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::chrono::duration<double>(timing).count());
    return text;
}

}  // namespace calidra::base
