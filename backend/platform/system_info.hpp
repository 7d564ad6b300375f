#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace calidra::platform {

struct LogicalProcessor {
    // Percent busy between the two most recent refreshes.
    float usage = 0.0F;
    std::uint64_t frequency_mhz = 0;
    std::string brand;
};

// The operating system's view of the processors, for the CPU-only fallback mode.
class SystemInfo {
  public:
    virtual ~SystemInfo() = default;

    // Takes a new sample of usage and frequency. Never fails: a figure the system will not
    // give reads 0 until a later refresh succeeds.
    virtual void refresh() = 0;

    // One entry per logical processor, in the system's order; the set is fixed for the
    // object's life so that sensor ids stay stable.
    virtual std::vector<LogicalProcessor> processors() const = 0;
};

// The implementation for the platform this program was built for.
std::unique_ptr<SystemInfo> make_system_info();

}  // namespace calidra::platform
