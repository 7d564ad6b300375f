#include <windows.h>
#include <shlobj.h>

#include <future>

#include "base/log.hpp"
#include "platform/browser/browser_shell.hpp"
#include "platform/shell.hpp"
#include "platform/windows/app_window.hpp"
#include "platform/windows/wide_text.hpp"

namespace calidra::platform {
namespace {

using namespace std::chrono_literals;

// The browser profile of the app window, in the user's local application data, so that
// the page's local storage (the preferences) stays on this machine and with this program.
std::optional<std::filesystem::path> browser_profile_directory(const WindowSettings& settings) {
    wchar_t* local = nullptr;
    const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local));
    std::optional<std::filesystem::path> directory;
    if (found)
        directory =
            std::filesystem::path(local) / windows::widen(settings.storage_folder) / L"Browser";
    CoTaskMemFree(local);
    return directory;
}

// Serves the page to an app window and ends, as a closed window ends the program, when
// that window has closed.
class AppWindowShell final : public Shell {
  public:
    AppWindowShell(std::unique_ptr<BrowserShell> browser, std::filesystem::path profile,
                   windows::AppWindowSize size)
        : browser_(std::move(browser)), profile_(std::move(profile)), size_(size) {}

    void emit(std::string_view event, std::string payload_json) override {
        browser_->emit(event, std::move(payload_json));
    }

    void run() override {
        auto served = std::async(std::launch::async, [this] { browser_->run(); });
        const auto window = windows::open_app_window(*browser_->page_address(), profile_, size_);
        windows::wait_until_window_closed(window.get(), [this] { return browser_->open_pages(); },
                                          {});
        // `stop` reaches only a server that has begun serving.
        do {
            browser_->stop();
        } while (served.wait_for(10ms) != std::future_status::ready);
    }

    std::optional<std::string> page_address() const override { return std::nullopt; }

    // The window is the browser's, not ours: this program cannot hide it behind a tray
    // icon, and closing it still ends the program.
    void set_close_to_tray(bool enabled) override {
        if (enabled)
            base::log_line(
                "[MAIN] Close to tray is not available on Windows: closing the window "
                "ends the program");
    }

  private:
    std::unique_ptr<BrowserShell> browser_;
    std::filesystem::path profile_;
    windows::AppWindowSize size_;
};

}  // namespace

ShellStart<Shell> start_shell(const ShellSettings& settings, CommandHandler commands) {
    auto started = BrowserShell::start(built_in_ui_files(), std::move(commands), settings.browser);
    if (!started.shell || settings.kind == ShellKind::browser)
        return {std::move(started.shell), std::move(started.error)};
    const auto profile = browser_profile_directory(settings.window);
    if (!profile) return {nullptr, "the user's local application data folder is unknown"};
    return {std::make_unique<AppWindowShell>(
                std::move(started.shell), *profile,
                windows::AppWindowSize{settings.window.width, settings.window.height}),
            {}};
}

}  // namespace calidra::platform
