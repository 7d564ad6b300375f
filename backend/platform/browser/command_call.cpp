#include "platform/browser/command_call.hpp"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace calidra::platform {
namespace {

// Exactly one JSON object and nothing else. The parser keeps the last of repeated keys
// without a word, which would let {"enabled":false,"enabled":true} mean what a check of
// the first key did not see; and it ends the text at a NUL byte, which a JSON text can
// hold nowhere.
bool is_one_json_object(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    std::vector<std::set<std::string>> open_objects;
    bool repeated_key = false;
    const auto parsed = nlohmann::json::parse(
        text,
        [&](int, nlohmann::json::parse_event_t event, nlohmann::json& value) {
            using Event = nlohmann::json::parse_event_t;
            if (event == Event::object_start) open_objects.emplace_back();
            if (event == Event::object_end) open_objects.pop_back();
            if (event == Event::key && !open_objects.back().insert(value.get<std::string>()).second)
                repeated_key = true;
            return true;
        },
        false);
    return !parsed.is_discarded() && parsed.is_object() && !repeated_key;
}

}  // namespace

CommandCall call_command(const CommandHandler& commands, std::string_view command,
                         std::string_view args_json) {
    if (args_json.empty()) args_json = "{}";
    if (!is_one_json_object(args_json))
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
