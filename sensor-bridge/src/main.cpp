#include <sys/resource.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bridge_session.hpp"
#include "options.hpp"

namespace {

// Every sensor keeps its file open, and a large machine has hundreds of them.
void raise_open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace calidra::sensor_bridge;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto outcome = parse_options(arguments, [](std::string_view name) {
        const char* value = std::getenv(std::string(name).c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    if (!outcome.options) {
        std::cerr << "Calidra.SensorBridge: " << outcome.error << '\n' << kUsage << '\n';
        return 2;
    }
    raise_open_file_limit();
    return run_bridge_session(*outcome.options);
}
