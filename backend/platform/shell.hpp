#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_handle.hpp"

namespace calidra::platform {

// A command's answer: its JSON result, or the text of an error for the page. A refusal
// means the arguments were wrong and nothing was done; a failure means the command could
// not do what it was asked.
struct CommandReply {
    enum class Kind { result, refusal, failure };

    // Implicit, so a handler can return the JSON text of its result as it is.
    CommandReply(std::string json_result) : text(std::move(json_result)) {}
    static CommandReply refusal(std::string reason) { return {Kind::refusal, std::move(reason)}; }
    static CommandReply failure(std::string reason) { return {Kind::failure, std::move(reason)}; }

    Kind kind = Kind::result;
    std::string text;

  private:
    CommandReply(Kind kind, std::string text) : kind(kind), text(std::move(text)) {}
};

// Answers one command of the page; nothing when no command has that name, which the shell
// reports to the page as an error. `args_json` is a JSON object.
using CommandHandler = std::function<std::optional<CommandReply>(std::string_view command,
                                                                 std::string_view args_json)>;

// Where the user chose to save a file.
struct SaveChoice {
    enum class Kind { chosen, cancelled, unsupported };
    Kind kind = Kind::unsupported;
    std::filesystem::path path;
};

// What hosts the page: a native window with a web view, or a loopback HTTP server that a
// browser opens. Both serve the built-in user interface and inject the same bridge object.
// Its `emit` sends an event to every listener of the page.
class Shell : public AppHandle {
  public:
    // Serves the page on the calling thread until the window is closed.
    virtual void run() = 0;

    // The address a browser must open, for shells that do not show a window themselves.
    virtual std::optional<std::string> page_address() const = 0;

    // While on, closing the window hides it behind a tray icon instead of ending the
    // program, as long as the desktop shows tray icons. Callable from any thread; shells
    // without a window ignore it.
    virtual void set_close_to_tray(bool enabled) = 0;

    // Asks the user, with the desktop's own dialog, where to save a file first named
    // `suggested_name`. Called on the thread that answers commands. A shell whose page can
    // save files itself (a browser's download) has no dialog and answers `unsupported`.
    virtual SaveChoice choose_save_path(std::string_view suggested_name) {
        (void)suggested_name;
        return {};
    }
};

enum class ShellKind { automatic, window, browser };

struct WindowSettings {
    std::string title;
    // The window's name among the application's windows (its X11 role).
    std::string label;
    // The reverse-domain identifier desktops match against the .desktop entry and icon.
    std::string application_id;
    // The X11 window class, which some desktops match instead of the identifier.
    std::string window_class;
    int width = 0;
    int height = 0;
    bool developer_tools = false;
    // The folder, inside the user's data and cache directories, where the page's local
    // storage and the web view's caches live.
    std::string storage_folder;
    // The hottest temperature now, in degrees Celsius, which the tray icon shows; asked on
    // the window's thread every few seconds while the icon is there. Nothing when none is
    // known.
    std::function<std::optional<double>()> hottest_temperature = [] {
        return std::optional<double>();
    };
    // Told, with one sentence for the log, when the page's renderer ended by itself (a
    // crash, too much memory): the window would otherwise stay empty without a word.
    std::function<void(std::string_view)> page_fault = [](std::string_view) {};
};

struct BrowserSettings {
    // Anything but a loopback address also needs the access token in every request.
    std::string bind_address = "127.0.0.1";
    // 0 lets the system choose a free port.
    std::uint16_t port = 0;
    // Beyond loopback, the token every request must carry. Empty makes a random one, which
    // the page's address then includes.
    std::string access_token = {};
    // The body of `GET /metrics`, in the Prometheus text format 0.0.4; called on the
    // request's thread for every scrape. Without it there is no /metrics.
    std::function<std::string()> metrics = nullptr;
};

struct ShellSettings {
    ShellKind kind = ShellKind::automatic;
    WindowSettings window;
    BrowserSettings browser;
};

template <typename ConcreteShell>
struct ShellStart {
    std::unique_ptr<ConcreteShell> shell;  // null when the shell could not start
    std::string error;
};

// Builds the shell that `settings.kind` asks for over the built-in user interface. The
// automatic choice is a window when a display can be opened, else the browser shell.
ShellStart<Shell> start_shell(const ShellSettings& settings, CommandHandler commands);

}  // namespace calidra::platform
