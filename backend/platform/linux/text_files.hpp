#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace calidra::platform {

// The whole content of a (usually kernel-made) text file; nothing when it cannot be read.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

}  // namespace calidra::platform
