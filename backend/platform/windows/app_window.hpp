#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/scoped_handle.hpp"

// The user interface's window on Windows. Without WebView2 the page opens in Microsoft
// Edge as an app window (no tabs, no address bar) on a browser profile of the program's
// own, which keeps the page's local storage; without Edge, in the default browser.
namespace calidra::platform::windows {

struct AppWindowSize {
    int width = 0;
    int height = 0;
};

// Edge's command line for the app window showing `url`, with `profile` as its user-data
// directory.
std::wstring edge_app_command_line(const std::filesystem::path& edge, std::string_view url,
                                   const std::filesystem::path& profile, AppWindowSize size);

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring quote_argument(std::wstring_view argument);

// msedge.exe as registered under App Paths, else where its installer puts it; nothing
// when Edge is not installed.
std::optional<std::filesystem::path> find_edge();

// Opens the window: Edge when installed, else the default browser. The handle is Edge's
// browser process, whose end is the window's; empty when the default browser took the
// page, whose process is not ours to know.
ScopedHandle open_app_window(std::string_view url, const std::filesystem::path& profile,
                             AppWindowSize size);

struct WindowLifetime {
    // How long a browser may take to show the page at all.
    std::chrono::milliseconds first_page_deadline{60000};
    // A page that reloads is gone only for a moment; one gone for this long was closed.
    std::chrono::milliseconds closed_page_grace{10000};
    std::chrono::milliseconds poll_interval{250};
};

// The pages that have the user interface open now.
using OpenPageCount = std::function<std::size_t()>;

// Returns when the window counts as closed: its browser process (when known) has ended,
// no page opened before the deadline, or the page has been gone for the grace period. The
// page rule also ends a window whose browser lingers in the background once closed.
void wait_until_window_closed(HANDLE browser_process, const OpenPageCount& open_pages,
                              const WindowLifetime& lifetime);

}  // namespace calidra::platform::windows
