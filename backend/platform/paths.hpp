#pragma once

#include <filesystem>
#include <optional>

namespace calidra::platform {

// The running program's own file; nothing when the system will not tell.
std::optional<std::filesystem::path> executable_path();

// Where files installed with the program live (the sensor bridge among them); nothing
// when it cannot be resolved. The directory need not exist.
std::optional<std::filesystem::path> resource_directory();

}  // namespace calidra::platform
