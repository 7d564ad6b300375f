#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/bridge_launcher.hpp"

namespace calidra::bridge::testing {

// The fake sensor bridge copied under the bridge's real file name into a directory of its
// own, with a scenario beside it; removed again with the object.
class FakeBridgeInstallation {
  public:
    explicit FakeBridgeInstallation(const std::string& scenario) {
        std::string pattern = (std::filesystem::temp_directory_path() / "calidra-bridge-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::system_category(), "mkdtemp");
        }
        directory_ = pattern;
        std::filesystem::copy_file(CALIDRA_FAKE_BRIDGE, executable());
        std::ofstream(executable().string() + ".scenario") << scenario;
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

  private:
    std::filesystem::path directory_;
};

}  // namespace calidra::bridge::testing
