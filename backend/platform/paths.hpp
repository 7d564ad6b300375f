#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace calidra::platform {

// The running program's own file; nothing when the system will not tell.
std::optional<std::filesystem::path> executable_path();

// Where files installed with the program live (the sensor bridge among them); nothing
// when it cannot be resolved. The directory need not exist.
std::optional<std::filesystem::path> resource_directory();

// The user's directory for data a program keeps across runs ($XDG_DATA_HOME, else
// ~/.local/share; %LOCALAPPDATA% on Windows); nothing when the system names none.
std::optional<std::filesystem::path> user_data_directory();

// A path as UTF-8 text for logs, messages and the bridge's launch: what the system cannot
// represent in Unicode (invalid bytes here, unpaired surrogates on Windows) becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The path that UTF-8 `text` names.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace calidra::platform
