#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace calidra::metrics::testing {

struct PromtoolVerdict {
    int status = -1;
    // What promtool said: nothing when the text passes without a lint remark.
    std::string output;
};

// Prometheus' own checker (`promtool check metrics`, installed by scripts/bootstrap) on an
// exposition text.
inline PromtoolVerdict promtool_check_metrics(const std::string& exposition) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("calidra-metrics-" + std::to_string(getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << exposition;
    PromtoolVerdict verdict;
    const auto command = "promtool check metrics < '" + file.string() + "' 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (const auto size = std::fread(buffer, 1, sizeof(buffer), pipe))
            verdict.output.append(buffer, size);
        verdict.status = pclose(pipe);
    }
    std::filesystem::remove(file);
    return verdict;
}

}  // namespace calidra::metrics::testing
