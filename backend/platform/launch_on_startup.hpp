#pragma once

#include <memory>
#include <optional>
#include <string>

namespace calidra::platform {

// How the desktop names the program it starts at log-in.
struct StartupIdentity {
    // The reverse-domain identifier, which also names the entry and the icon.
    std::string application_id;
    std::string name;
    std::string comment;
};

// Whether the desktop starts the running program when the user logs in.
class LaunchOnStartup {
  public:
    virtual ~LaunchOnStartup() = default;

    // What the desktop will do at the next log-in, read from the system each time.
    virtual bool enabled() const = 0;

    // Nothing when done; otherwise why not, and nothing was changed.
    virtual std::optional<std::string> set_enabled(bool enabled) = 0;
};

// The registration of the running program's own executable for the current user.
std::unique_ptr<LaunchOnStartup> launch_on_startup(const StartupIdentity& identity);

}  // namespace calidra::platform
