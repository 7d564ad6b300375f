#include <windows.h>
#include <shlobj.h>

#include <string>

#include "platform/paths.hpp"
#include "platform/windows/wide_text.hpp"

namespace calidra::platform {

// The buffer grows until the whole path fits, so paths beyond MAX_PATH come back whole
// (with the "\\?\" prefix when the program was started through one).
std::optional<std::filesystem::path> executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

// Files installed with the program sit beside its executable.
std::optional<std::filesystem::path> resource_directory() {
    const auto executable = executable_path();
    if (!executable || !executable->has_parent_path()) return std::nullopt;
    return executable->parent_path();
}

std::optional<std::filesystem::path> user_data_directory() {
    wchar_t* local = nullptr;
    const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local));
    std::optional<std::filesystem::path> directory;
    if (found) directory = std::filesystem::path(local);
    CoTaskMemFree(local);
    return directory;
}

std::string path_text(const std::filesystem::path& path) {
    return windows::narrow(path.native());
}

std::filesystem::path path_from_text(std::string_view text) {
    return std::filesystem::path(windows::widen(text));
}

}  // namespace calidra::platform
