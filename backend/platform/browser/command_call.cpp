#include "platform/browser/command_call.hpp"

#include <nlohmann/json.hpp>

namespace calidra::platform {

CommandCall call_command(const CommandHandler& commands, std::string_view command,
                         std::string_view args_json) {
    if (args_json.empty()) args_json = "{}";
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    if (args.is_discarded() || !args.is_object())
        return {CommandCall::Outcome::bad_arguments, "The arguments must be a JSON object"};
    auto reply = commands(command, args_json);
    if (!reply)
        return {CommandCall::Outcome::unknown_command,
                "Unknown command " + nlohmann::json(std::string(command)).dump()};
    switch (reply->kind) {
        case CommandReply::Kind::result:
            return {CommandCall::Outcome::answered, std::move(reply->text)};
        case CommandReply::Kind::refusal:
            return {CommandCall::Outcome::bad_arguments, std::move(reply->text)};
        case CommandReply::Kind::failure:
            break;
    }
    return {CommandCall::Outcome::failed, std::move(reply->text)};
}

}  // namespace calidra::platform
