/*
 * Turns the page's command calls into replies. Each dispatcher matches a command name exactly and
 * returns nothing for any other name, so a caller can try them one after another until one
 * answers. The query dispatcher reads the shared sensor cache under its lock. The desktop and
 * error-report dispatchers first check that their JSON arguments have exactly the expected shape
 * and refuse anything else before acting. Replies are JSON text such as "null", true or false.
 */
#include "core/commands.hpp"

#include <nlohmann/json.hpp>

#include "common/json_text.hpp"
#include "model/records_json.hpp"

namespace calidra::core {
namespace {

// Copies one field under the lock and encodes after releasing it, so a large sensor list
// never keeps the supervisor waiting for longer than the copy.
template <typename Field>
std::string copy_and_encode(const model::SensorCacheHandle& cache, Field field) {
    // `state.*field` copies the member out while the lock is held; &SensorCache::readings, for
    // example, copies the whole readings vector, which is then encoded without the lock.
    auto copy = cache->with_lock([&](model::SensorCache& state) { return state.*field; });
    return model::to_json(copy);
}

std::string json_bool(bool value) {
    std::string out;
    common::append_json_bool(out, value);
    return out;
}

// The one argument of the preference setters; nothing unless the arguments are exactly
// {"enabled": true} or {"enabled": false}.
std::optional<bool> enabled_argument(std::string_view args_json) {
    // Parsing without exceptions: malformed text gives a discarded value, which is not an object,
    // so it is refused below rather than thrown.
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    // The size check rejects extra keys, so {"enabled": true, "x": 1} yields nothing.
    if (!args.is_object() || args.size() != 1) return std::nullopt;
    const auto enabled = args.find("enabled");
    if (enabled == args.end() || !enabled->is_boolean()) return std::nullopt;
    return enabled->get<bool>();
}

platform::CommandReply refuse_arguments(std::string_view command) {
    return platform::CommandReply::refusal(std::string(command) +
                                           R"( takes {"enabled": true} or {"enabled": false})");
}

}  // namespace

std::optional<std::string> commandDispatcher(std::string_view command,
                                             const model::SensorCacheHandle& cache) {
    using model::SensorCache;
    if (command == "get_sensors") return copy_and_encode(cache, &SensorCache::sensors);
    if (command == "get_readings") return copy_and_encode(cache, &SensorCache::readings);
    if (command == "get_cpu_metrics") return copy_and_encode(cache, &SensorCache::cpu_metrics);
    if (command == "get_diagnostics") return copy_and_encode(cache, &SensorCache::diagnostics);
    if (command == "is_initialized")
        return json_bool(cache->with_lock([](SensorCache& state) { return state.initialized; }));
    return std::nullopt;
}

std::optional<platform::CommandReply> dispatch_desktop_command(std::string_view command,
                                                               std::string_view args_json,
                                                               const DesktopPreferences& desktop) {
    if (command == "get_launch_on_startup") return json_bool(desktop.launch_on_startup.enabled());
    if (command != "set_launch_on_startup" && command != "set_minimize_to_tray")
        return std::nullopt;
    const auto enabled = enabled_argument(args_json);
    if (!enabled) return refuse_arguments(command);
    if (command == "set_minimize_to_tray") {
        desktop.set_close_to_tray(*enabled);
        // The tray choice is not read back, so the reply is just null.
        return platform::CommandReply("null");
    }
    // set_enabled returns a message only on failure; an empty optional means the change went
    // through.
    if (const auto failure = desktop.launch_on_startup.set_enabled(*enabled))
        return platform::CommandReply::failure("Cannot change launch on start-up: " + *failure);
    // What the system now says, so the page never shows a state that did not take.
    return json_bool(desktop.launch_on_startup.enabled());
}

std::optional<platform::CommandReply> dispatch_page_error_report(std::string_view command,
                                                                 std::string_view args_json,
                                                                 PageErrorLog& log) {
    if (command != "report_page_error") return std::nullopt;
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    // find is only called on a one-key object; for anything else, end() makes the check below
    // refuse the call, as with {"message": "x", "extra": 1}.
    const auto message = args.is_object() && args.size() == 1 ? args.find("message") : args.end();
    if (!args.is_object() || message == args.end() || !message->is_string())
        return platform::CommandReply::refusal(R"(report_page_error takes {"message": text})");
    log.report(message->get_ref<const std::string&>());
    return platform::CommandReply("null");
}

}  // namespace calidra::core
