#include "core/alert_log_export.hpp"

#include <nlohmann/json.hpp>

namespace calidra::core {

std::optional<platform::CommandReply> dispatch_alert_log_export(
    std::string_view command, std::string_view args_json,
    const platform::SavePathChooser& choose_save_path) {
    if (command != "export_alert_log_csv") return std::nullopt;
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    if (!args.is_object() || args.size() != 1 || !args.contains("csv") ||
        !args["csv"].is_string() ||
        args["csv"].get_ref<const std::string&>().size() > kMaxAlertLogCsvBytes) {
        return platform::CommandReply::refusal(
            R"(export_alert_log_csv takes {"csv": text of at most 4 MiB})");
    }
    return platform::save_export("calidra-alerts.csv", args["csv"].get_ref<const std::string&>(),
                                 choose_save_path);
}

}  // namespace calidra::core
