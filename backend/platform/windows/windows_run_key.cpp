#include "platform/windows/windows_run_key.hpp"

#include <array>
#include <system_error>

#include "platform/paths.hpp"
#include "platform/windows/wide_text.hpp"

namespace calidra::platform::windows {
namespace {

std::string system_message(LSTATUS status) {
    return std::system_category().message(static_cast<int>(status));
}

// Task Manager writes 12 bytes whose first byte is odd when the user switched the entry
// off (3, or 7 by some versions), even when it is on.
bool switched_off(const RunKeyLocation& location, const std::wstring& value_name) {
    std::array<BYTE, 12> state{};
    DWORD size = state.size();
    const auto status =
        RegGetValueW(location.root, location.approval_key.c_str(), value_name.c_str(),
                     RRF_RT_REG_BINARY, nullptr, state.data(), &size);
    return status == ERROR_SUCCESS && size > 0 && (state[0] & 1) != 0;
}

}  // namespace

std::wstring run_value(const std::filesystem::path& executable) {
    return L"\"" + executable.native() + L"\"";
}

RunKeyEntry::RunKeyEntry(RunKeyLocation location, std::wstring value_name,
                         std::optional<std::filesystem::path> executable)
    : location_(std::move(location)),
      value_name_(std::move(value_name)),
      executable_(std::move(executable)) {}

bool RunKeyEntry::enabled() const {
    // Without RRF_NOEXPAND an expandable string is refused as a parameter error.
    const auto status = RegGetValueW(location_.root, location_.run_key.c_str(), value_name_.c_str(),
                                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                                     nullptr, nullptr);
    return status == ERROR_SUCCESS && !switched_off(location_, value_name_);
}

// The registry serialises its own writes, so the shell's several command threads need no
// lock here.
std::optional<std::string> RunKeyEntry::set_enabled(bool enabled) {
    if (!enabled) {
        const auto status =
            RegDeleteKeyValueW(location_.root, location_.run_key.c_str(), value_name_.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return "cannot remove the log-in entry: " + system_message(status);
        return std::nullopt;
    }
    if (!executable_) return "the program's own path is unknown";
    const auto value = run_value(*executable_);
    const auto status =
        RegSetKeyValueW(location_.root, location_.run_key.c_str(), value_name_.c_str(), REG_SZ,
                        value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return "cannot write the log-in entry: " + system_message(status);
    // Turning the entry on in the program also undoes an earlier "off" in Task Manager,
    // which would otherwise keep winning.
    RegDeleteKeyValueW(location_.root, location_.approval_key.c_str(), value_name_.c_str());
    return std::nullopt;
}

}  // namespace calidra::platform::windows

namespace calidra::platform {

std::unique_ptr<LaunchOnStartup> launch_on_startup(const StartupIdentity& identity) {
    return std::make_unique<windows::RunKeyEntry>(windows::RunKeyLocation{},
                                                  windows::widen(identity.name), executable_path());
}

}  // namespace calidra::platform
