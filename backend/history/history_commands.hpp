#pragma once

#include <optional>
#include <string_view>

#include "history/history_store.hpp"
#include "platform/shell.hpp"

namespace calidra::history {

// Answers the history commands: "get_history", "get_sensor_stats", "reset_sensor_stats"
// and "export_history_csv". Arguments that are not exactly what a command takes are
// refused before anything is read or written. Nothing for any other name.
std::optional<platform::CommandReply> dispatch_history_command(std::string_view command,
                                                               std::string_view args_json,
                                                               HistoryStore& store);

}  // namespace calidra::history
