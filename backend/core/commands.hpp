#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/page_error_log.hpp"
#include "model/sensor_cache.hpp"
#include "platform/launch_on_startup.hpp"
#include "platform/shell.hpp"

namespace calidra::core {

// Answers one of the five query commands with its JSON result. A name that matches none
// of them exactly yields nothing and touches nothing; the shell then refuses the call.
std::optional<std::string> commandDispatcher(std::string_view command,
                                             const model::SensorCacheHandle& cache);

// What the page's desktop preferences act on.
struct DesktopPreferences {
    platform::LaunchOnStartup& launch_on_startup;
    // Whether closing the window keeps the program in the tray.
    std::function<void(bool)> set_close_to_tray;
};

// Answers the commands through which the page reads and applies its desktop preferences:
// "get_launch_on_startup" (no arguments), "set_launch_on_startup" and
// "set_minimize_to_tray" (each exactly {"enabled": boolean}, anything else refused before
// anything changes). Nothing for any other name.
std::optional<platform::CommandReply> dispatch_desktop_command(std::string_view command,
                                                               std::string_view args_json,
                                                               const DesktopPreferences& desktop);

// Answers "report_page_error" ({"message": text}, anything else refused): the page's
// report of a failure of its own, written to `log`. Nothing for any other name.
std::optional<platform::CommandReply> dispatch_page_error_report(std::string_view command,
                                                                 std::string_view args_json,
                                                                 PageErrorLog& log);

}  // namespace calidra::core
