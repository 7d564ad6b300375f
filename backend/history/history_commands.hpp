#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "history/history_store.hpp"
#include "platform/saved_export.hpp"
#include "platform/shell.hpp"

namespace calidra::history {

using platform::SavePathChooser;

// Answers the history commands: "get_history", "get_sensor_stats", "reset_sensor_stats",
// "export_history_csv" and "get_history_status". Arguments that are not exactly what a command
// takes are refused before anything is read or written. The export asks `choose_save_path` where
// the file goes and writes it there; a shell without a dialog gets the text back for the
// page to save. Nothing for any other name.
std::optional<platform::CommandReply> dispatch_history_command(
    std::string_view command, std::string_view args_json, HistoryStore& store,
    const SavePathChooser& choose_save_path = [](std::string_view) {
        return platform::SaveChoice{};
    });

}  // namespace calidra::history
