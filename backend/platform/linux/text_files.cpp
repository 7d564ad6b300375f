#include "platform/linux/text_files.hpp"

#include <fstream>
#include <sstream>

namespace calidra::platform {

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return text.str();
}

}  // namespace calidra::platform
