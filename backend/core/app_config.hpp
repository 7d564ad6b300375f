#pragma once

#include <cstdint>
#include <string_view>

#include "platform/launch_on_startup.hpp"
#include "platform/shell.hpp"

namespace calidra::core {

struct AppOptions;

// The program's identity and its one window, fixed at build time.
namespace app_config {

inline constexpr std::string_view kProductName = "Calidra";
inline constexpr std::string_view kVersion = CALIDRA_VERSION;
inline constexpr std::string_view kDescription = "Calidra - Hardware Temperature Monitor";
// Also the name of the .desktop entry and of the icons in packaging/.
inline constexpr std::string_view kIdentifier = "org.calidra.Calidra";
// The executable's name, which X11 desktops see as the window's class.
inline constexpr std::string_view kWindowClass = "Calidra";

inline constexpr std::string_view kWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Calidra";
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;

// The browser shell's port unless --port names another.
inline constexpr std::uint16_t kDefaultPort = 17420;
// Below the user's data directory: the page's local storage, which holds its preferences.
inline constexpr std::string_view kStorageFolder = "calidra";
// The sensor history, in the same folder.
inline constexpr std::string_view kHistoryFile = "history.sqlite3";

}  // namespace app_config

// The shell configuration for one run: the fixed identity and window, and the choices made
// on the command line.
platform::ShellSettings shell_settings(const AppOptions& options);

// How the desktop names the program when it starts it at log-in.
platform::StartupIdentity startup_identity();

}  // namespace calidra::core
