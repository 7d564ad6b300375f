#pragma once

#include <string>
#include <string_view>

#include "platform/shell.hpp"

namespace calidra::platform {

// One command of the page, answered the same way by both shells.
struct CommandCall {
    enum class Outcome { answered, bad_arguments, unknown_command, failed };
    Outcome outcome;
    // The JSON result when answered, else the error text for the page.
    std::string text;
};

// `args_json` may be empty, which counts as {}; anything else but one JSON object is
// refused before the command runs, a repeated key or bytes after the object included. A command
// that refuses its arguments counts as bad arguments.
CommandCall call_command(const CommandHandler& commands, std::string_view command,
                         std::string_view args_json);

}  // namespace calidra::platform
