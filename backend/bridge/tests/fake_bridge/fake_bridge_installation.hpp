#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "platform/bridge_locations.hpp"

namespace calidra::bridge::testing {

// A new directory of its own below the system's temporary directory.
inline std::filesystem::path make_private_directory(const std::string& prefix) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto directory = std::filesystem::temp_directory_path() /
                         (prefix + std::to_string(random()) + std::to_string(random()));
        if (std::filesystem::create_directory(directory)) return directory;
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists),
                            "no unused name for a directory of " + prefix);
}

// The fake sensor bridge copied under the bridge's real file name into a directory of its
// own, with a scenario beside it; removed again with the object.
class FakeBridgeInstallation {
  public:
    explicit FakeBridgeInstallation(const std::string& scenario)
        : directory_(make_private_directory("calidra-bridge-")) {
        std::filesystem::copy_file(CALIDRA_FAKE_BRIDGE, executable());
        std::ofstream(scenario_file()) << scenario;
    }
    FakeBridgeInstallation(const FakeBridgeInstallation&) = delete;
    FakeBridgeInstallation& operator=(const FakeBridgeInstallation&) = delete;
    ~FakeBridgeInstallation() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path executable() const {
        return directory_ / platform::bridge_executable_name();
    }
    // Where the fake bridge reads its scenario: its own path with ".scenario" added.
    std::filesystem::path scenario_file() const {
        auto path = executable();
        path += ".scenario";
        return path;
    }

  private:
    std::filesystem::path directory_;
};

}  // namespace calidra::bridge::testing
