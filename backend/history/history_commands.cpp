/*
 * Handles the history commands: it checks each command's JSON arguments, calls the history store
 * and writes the reply JSON by hand. The stats and status commands accept only an empty object.
 * get_history and export_history_csv share range_arguments, which returns either the parsed range
 * or the refusal text. An unrecognised command gives std::nullopt, and a HistoryUnavailable thrown
 * while reading becomes a failure reply rather than a refusal.
 */
#include "history/history_commands.hpp"

#include <nlohmann/json.hpp>
#include <set>
#include <variant>

#include "common/json_text.hpp"
#include "history/history_csv.hpp"
#include "platform/paths.hpp"
#include "platform/saved_export.hpp"

namespace calidra::history {
namespace {

using platform::CommandReply;

// These limits are enforced by range_arguments and also written out in its usage text, so both
// must be changed together.
constexpr std::size_t kMaxSensors = 8;
constexpr std::int64_t kMaxPoints = 2000;

// max_points stays 0 for the export command, which has no such key.
struct RangeArguments {
    std::vector<std::string> sensor_ids;
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t max_points = 0;
};

// The arguments of the two range commands; the text of the refusal when they are not
// exactly {"sensorIds": [1 to 8 distinct ids], "from": ms, "to": ms} plus "maxPoints"
// (1 to 2000) where `with_max_points`.
std::variant<RangeArguments, std::string> range_arguments(std::string_view command,
                                                          std::string_view args_json,
                                                          bool with_max_points) {
    const std::string usage =
        std::string(command) +
        (with_max_points
             ? R"( takes {"sensorIds": [1 to 8 sensor ids], "from": ms, "to": ms, "maxPoints": 1 to 2000})"
             : R"( takes {"sensorIds": [1 to 8 sensor ids], "from": ms, "to": ms})");
    // Parsing without exceptions yields a discarded value on malformed text, which fails is_object
    // and so gets the usage reply.
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    // Counting the keys, together with the contains checks, rejects any extra or misspelt key.
    const std::size_t keys = with_max_points ? 4 : 3;
    if (!args.is_object() || args.size() != keys || !args.contains("sensorIds") ||
        !args.contains("from") || !args.contains("to") ||
        (with_max_points && !args.contains("maxPoints")))
        return usage;
    RangeArguments range;
    const auto& ids = args["sensorIds"];
    if (!ids.is_array() || ids.empty() || ids.size() > kMaxSensors) return usage;
    // A repeated id, such as the same id listed twice, gets its own message instead of the usage
    // text.
    std::set<std::string> seen;
    for (const auto& id : ids) {
        if (!id.is_string() || id.get_ref<const std::string&>().empty()) return usage;
        if (!seen.insert(id.get<std::string>()).second)
            return std::string(command) + ": each sensor id may appear only once";
        range.sensor_ids.push_back(id.get<std::string>());
    }
    const auto& from = args["from"];
    const auto& to = args["to"];
    // Fractional numbers such as 1.5 fail this test and are refused with the usage text.
    if (!from.is_number_integer() || !to.is_number_integer()) return usage;
    range.from = from.get<std::int64_t>();
    range.to = to.get<std::int64_t>();
    // from may be 0 but not negative, and a range where to equals from is refused.
    if (range.from < 0 || range.to <= range.from)
        return std::string(command) + R"(: "from" must be a time before "to")";
    if (with_max_points) {
        const auto& points = args["maxPoints"];
        if (!points.is_number_integer() || points.get<std::int64_t>() < 1 ||
            points.get<std::int64_t>() > kMaxPoints)
            return usage;
        range.max_points = points.get<std::int64_t>();
    }
    return range;
}

bool no_arguments(std::string_view args_json) {
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    // Only an empty object passes; null, an empty array or unparsable text do not.
    return args.is_object() && args.empty();
}

// Writes {id: [[time, min, mean, max], ...], ...} in the order of series, with times written as
// unsigned integers.
std::string series_json(const std::vector<SensorSeries>& series) {
    std::string out = "{";
    for (const auto& one : series) {
        // Any text past the opening brace means an entry was already written, so a separator is
        // needed.
        if (out.size() > 1) out += ',';
        common::append_json_string(out, one.sensor_id);
        out += ":[";
        for (std::size_t i = 0; i < one.points.size(); ++i) {
            const auto& point = one.points[i];
            if (i > 0) out += ',';
            out += '[';
            common::append_json_unsigned(out, static_cast<std::uint64_t>(point.time));
            for (const double value : {point.min, point.mean, point.max}) {
                out += ',';
                common::append_json_number(out, value);
            }
            out += ']';
        }
        out += ']';
    }
    return out + '}';
}

// Keys come out in the map's sorted id order.
std::string stats_json(const std::map<std::string, SensorStats>& stats) {
    std::string out = "{";
    for (const auto& [id, figures] : stats) {
        if (out.size() > 1) out += ',';
        common::append_json_string(out, id);
        out += R"(:{"current":)";
        common::append_json_number(out, figures.current);
        out += R"(,"min":)";
        common::append_json_number(out, figures.min);
        out += R"(,"max":)";
        common::append_json_number(out, figures.max);
        out += R"(,"mean":)";
        common::append_json_number(out, figures.mean);
        out += R"(,"since":)";
        common::append_json_unsigned(out, figures.since);
        out += '}';
    }
    return out + '}';
}

std::string status_json(const HistoryStore& store) {
    const auto stopped = store.stopped_reason();
    std::string out = R"({"recording":)";
    // Recording is reported as on exactly when the store gives no stopped reason.
    common::append_json_bool(out, stopped.empty());
    out += R"(,"file":)";
    common::append_json_string(out, platform::path_text(store.settings().file));
    out += R"(,"stoppedReason":)";
    common::append_json_string(out, stopped);
    out += R"(,"droppedBatches":)";
    common::append_json_unsigned(out, store.dropped_batches());
    return out + '}';
}

constexpr std::string_view kExportFileName = "calidra-history.csv";

// The CSV text, written where the user chooses, or handed to the page to save itself.
CommandReply export_csv(HistoryStore& store, const RangeArguments& range,
                        const SavePathChooser& choose_save_path) {
    // plan_read is called only to learn which tier it picks, using the same range and the same
    // point limit of 0 as the history call below; history_csv is then told whether that tier is
    // not the raw one.
    const auto plan = plan_read(store.settings(), range.from, range.to,
                                static_cast<std::int64_t>(store.settings().clock()), 0);
    const auto series = store.history(range.sensor_ids, range.from, range.to, 0);
    const auto csv =
        history_csv(series, store.sensors(range.sensor_ids), plan.tier != &store.settings().raw);
    return platform::save_export(kExportFileName, csv, choose_save_path);
}

}  // namespace

std::optional<CommandReply> dispatch_history_command(std::string_view command,
                                                     std::string_view args_json,
                                                     HistoryStore& store,
                                                     const SavePathChooser& choose_save_path) {
    if (command == "get_sensor_stats" || command == "reset_sensor_stats") {
        if (!no_arguments(args_json))
            return CommandReply::refusal(std::string(command) + " takes no arguments");
        // Reset restarts the session figures at the store clock's current time and replies with
        // JSON null.
        if (command == "reset_sensor_stats") {
            store.session_stats().reset(store.settings().clock());
            return CommandReply("null");
        }
        return stats_json(store.session_stats().snapshot());
    }
    if (command == "get_history_status") {
        if (!no_arguments(args_json))
            return CommandReply::refusal("get_history_status takes no arguments");
        return status_json(store);
    }
    // Any other command is not a history command, and nullopt leaves it to the caller.
    if (command != "get_history" && command != "export_history_csv") return std::nullopt;
    const bool get_history = command == "get_history";
    // Only get_history takes maxPoints, so the export refuses an object that includes it.
    auto parsed = range_arguments(command, args_json, get_history);
    if (const auto* refusal = std::get_if<std::string>(&parsed))
        return CommandReply::refusal(*refusal);
    const auto& range = std::get<RangeArguments>(parsed);
    // Argument problems were already refused above. Only the store's HistoryUnavailable is caught
    // here, so other exceptions propagate to the caller.
    try {
        if (get_history)
            return series_json(
                store.history(range.sensor_ids, range.from, range.to, range.max_points));
        return export_csv(store, range, choose_save_path);
    } catch (const HistoryUnavailable& error) {
        return CommandReply::failure(error.what());
    }
}

}  // namespace calidra::history
