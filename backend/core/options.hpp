#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/app_config.hpp"
#include "platform/shell.hpp"

namespace calidra::core {

// What the command line asks of one run.
struct AppOptions {
    platform::ShellKind shell = platform::ShellKind::automatic;
    std::string bind_address = "127.0.0.1";
    std::uint16_t port = app_config::kDefaultPort;
    bool developer_tools = false;
    // Start the sensor bridge through pkexec, for machines where it needs root to read
    // the hardware.
    bool elevate_bridge = false;
    // Log every line the sensor bridge sends, not only those of the first minute.
    bool verbose = false;
    // Beyond loopback, the file holding the access token, so that it stays the same from one
    // start to the next; empty makes a new one at each start.
    std::string token_file;
};

struct CommandLine {
    enum class Action { run, show_help, show_version, refuse };
    Action action = Action::run;
    AppOptions options;
    // Why the command line was refused.
    std::string error;
};

// `arguments` without the program's name.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

std::string help_text();

}  // namespace calidra::core
