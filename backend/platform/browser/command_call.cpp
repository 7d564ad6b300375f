#include "platform/browser/command_call.hpp"

#include <nlohmann/json.hpp>

namespace calidra::platform {

CommandCall call_command(const CommandHandler& commands, std::string_view command,
                         std::string_view args_json) {
    if (args_json.empty()) args_json = "{}";
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    if (args.is_discarded() || !args.is_object())
        return {CommandCall::Outcome::bad_arguments, "The arguments must be a JSON object"};
    auto result = commands(command, args_json);
    if (!result)
        return {CommandCall::Outcome::unknown_command,
                "Unknown command " + nlohmann::json(std::string(command)).dump()};
    return {CommandCall::Outcome::answered, std::move(*result)};
}

}  // namespace calidra::platform
