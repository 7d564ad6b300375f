#include "platform/windows/app_window.hpp"

#include <shellapi.h>

#include <cstdlib>

#include "platform/windows/com_apartment.hpp"
#include "platform/windows/wide_text.hpp"

namespace calidra::platform::windows {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::filesystem::path> registered_edge(HKEY root) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD size = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    if (RegGetValueW(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe",
                     nullptr, RRF_RT_REG_SZ, nullptr, path.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    path.resize(size / sizeof(wchar_t));
    while (!path.empty() && path.back() == L'\0')
        path.pop_back();
    return std::filesystem::path(path);
}

std::optional<std::filesystem::path> environment_directory(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return std::filesystem::path(value);
}

bool is_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool has_ended(HANDLE process) {
    return process != nullptr && WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

ScopedHandle start_process(const std::filesystem::path& program, std::wstring command_line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return {};
    }
    CloseHandle(process.hThread);
    return ScopedHandle(process.hProcess);
}

}  // namespace

std::wstring quote_argument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    // Backslashes are literal except before a quote, where each must be doubled.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring edge_app_command_line(const std::filesystem::path& edge, std::string_view url,
                                   const std::filesystem::path& profile, AppWindowSize size) {
    const std::wstring arguments[] = {
        edge.native(),
        L"--app=" + widen(url),
        L"--user-data-dir=" + profile.native(),
        L"--window-size=" + std::to_wstring(size.width) + L"," + std::to_wstring(size.height),
        L"--no-first-run",
        L"--no-default-browser-check",
    };
    std::wstring command_line;
    for (const auto& argument : arguments) {
        if (!command_line.empty()) command_line += L' ';
        command_line += quote_argument(argument);
    }
    return command_line;
}

std::optional<std::filesystem::path> find_edge() {
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        if (auto path = registered_edge(root); path && is_file(*path)) return path;
    }
    for (const wchar_t* base : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
        const auto directory = environment_directory(base);
        if (!directory) continue;
        auto path = *directory / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe";
        if (is_file(path)) return path;
    }
    return std::nullopt;
}

ScopedHandle open_app_window(std::string_view url, const std::filesystem::path& profile,
                             AppWindowSize size) {
    if (const auto edge = find_edge()) {
        auto process = start_process(*edge, edge_app_command_line(*edge, url, profile, size));
        if (process) return process;
    }
    const ComApartment com;
    ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return {};
}

void wait_until_window_closed(HANDLE browser_process, const OpenPageCount& open_pages,
                              const WindowLifetime& lifetime) {
    const auto start = Clock::now();
    bool page_seen = false;
    auto gone_since = start;
    while (!has_ended(browser_process)) {
        const auto now = Clock::now();
        if (open_pages() > 0) {
            page_seen = true;
            gone_since = now;
        } else if (page_seen ? now - gone_since >= lifetime.closed_page_grace
                             : now - start >= lifetime.first_page_deadline) {
            return;
        }
        if (browser_process != nullptr) {
            WaitForSingleObject(browser_process,
                                static_cast<DWORD>(lifetime.poll_interval.count()));
        } else {
            Sleep(static_cast<DWORD>(lifetime.poll_interval.count()));
        }
    }
}

}  // namespace calidra::platform::windows
