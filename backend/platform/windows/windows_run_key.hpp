#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/launch_on_startup.hpp"

namespace calidra::platform::windows {

// Where Windows keeps a user's log-in programs: one value per program in the Run key, and
// the switch that Task Manager's Startup page flips in StartupApproved\Run.
struct RunKeyLocation {
    HKEY root = HKEY_CURRENT_USER;
    std::wstring run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    std::wstring approval_key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
};

// The program's value in the user's Run key: Windows starts the quoted executable it holds
// at log-in, unless Task Manager has switched the entry off.
class RunKeyEntry final : public LaunchOnStartup {
  public:
    // `executable` may be unknown, which makes turning the entry on fail with a reason.
    RunKeyEntry(RunKeyLocation location, std::wstring value_name,
                std::optional<std::filesystem::path> executable);

    bool enabled() const override;
    std::optional<std::string> set_enabled(bool enabled) override;

  private:
    RunKeyLocation location_;
    std::wstring value_name_;
    std::optional<std::filesystem::path> executable_;
};

// The Run value that starts `executable` without arguments: the path in quotes, since
// Windows splits an unquoted one at its first blank.
std::wstring run_value(const std::filesystem::path& executable);

}  // namespace calidra::platform::windows
