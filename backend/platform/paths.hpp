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

// A path as UTF-8 text for logs, messages and the bridge's launch: what the system cannot
// represent in Unicode (invalid bytes here, unpaired surrogates on Windows) becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The path that UTF-8 `text` names.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace calidra::platform
