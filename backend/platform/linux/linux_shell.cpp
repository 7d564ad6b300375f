#include "platform/browser/browser_shell.hpp"
#include "platform/linux/window_shell.hpp"
#include "platform/shell.hpp"

namespace calidra::platform {

ShellStart<Shell> start_shell(const ShellSettings& settings, CommandHandler commands) {
    const auto files = built_in_ui_files();
    if (settings.kind != ShellKind::browser) {
        if (open_display(settings.window)) {
            auto started = WindowShell::start(files, std::move(commands), settings.window);
            return {std::move(started.shell), std::move(started.error)};
        }
        if (settings.kind == ShellKind::window)
            return {nullptr,
                    "no display could be opened for the window (is DISPLAY or "
                    "WAYLAND_DISPLAY set?)"};
    }
    auto started = BrowserShell::start(files, std::move(commands), settings.browser);
    return {std::move(started.shell), std::move(started.error)};
}

}  // namespace calidra::platform
