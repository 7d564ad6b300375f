#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/launch_on_startup.hpp"

namespace calidra::platform {

// The program's entry in the user's XDG autostart directory: the desktop starts what its
// Exec line names at log-in, unless the entry is marked hidden or disabled.
class XdgAutostart final : public LaunchOnStartup {
  public:
    // `directory` is the autostart directory and `executable` the program to start;
    // either may be unknown, which makes turning the entry on fail with a reason.
    XdgAutostart(std::optional<std::filesystem::path> directory,
                 std::optional<std::filesystem::path> executable, StartupIdentity identity);

    bool enabled() const override;
    std::optional<std::string> set_enabled(bool enabled) override;

    // Where the entry lives; nothing when the directory is unknown.
    std::optional<std::filesystem::path> entry_path() const;

  private:
    std::optional<std::string> write_entry();
    std::optional<std::string> remove_entry();

    std::optional<std::filesystem::path> directory_;
    std::optional<std::filesystem::path> executable_;
    StartupIdentity identity_;
    // The browser shell answers commands on several threads at once.
    mutable std::mutex mutex_;
};

// `$XDG_CONFIG_HOME/autostart`, else `$HOME/.config/autostart`. A relative
// XDG_CONFIG_HOME is ignored, as the base-directory rules require; nothing when neither
// gives an absolute directory. Either argument may be null (the variable is not set).
std::optional<std::filesystem::path> autostart_directory(const char* xdg_config_home,
                                                         const char* home);

// The Exec value that starts `executable` without arguments, quoted and escaped so that a
// desktop reads back exactly that path; nothing for a path that is not absolute, not UTF-8
// or holds control characters, which no desktop entry line can carry.
std::optional<std::string> desktop_exec_value(const std::filesystem::path& executable);

}  // namespace calidra::platform
