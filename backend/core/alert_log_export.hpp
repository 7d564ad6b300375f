#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/saved_export.hpp"
#include "platform/shell.hpp"

namespace calidra::core {

// The page builds the alert log's CSV itself (the log lives only in the page), but the
// window's web view refuses downloads, so the back end saves it. The text is capped so a
// page gone wrong cannot make the program write without end.
constexpr std::size_t kMaxAlertLogCsvBytes = 4 * 1024 * 1024;

// Answers "export_alert_log_csv" with exactly {"csv": text of at most kMaxAlertLogCsvBytes}:
// saves the text as "calidra-alerts.csv" through `choose_save_path` (see save_export). The
// user picks the path in the desktop's dialog; the page gives only the content. Anything
// else is refused and writes nothing. Nothing for any other name.
std::optional<platform::CommandReply> dispatch_alert_log_export(
    std::string_view command, std::string_view args_json,
    const platform::SavePathChooser& choose_save_path);

}  // namespace calidra::core
