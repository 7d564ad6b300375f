#pragma once

#include <memory>

#include "platform/browser/embedded_files.hpp"
#include "platform/shell.hpp"

namespace calidra::platform {

// Gives the program the identity desktops know it by, then opens the display; false when
// no display is set or GTK cannot open it. Needed once before a WindowShell is started.
bool open_display(const WindowSettings& settings);

// The desktop shell: one GTK window with a WebKitGTK web view showing the built-in files
// from the "calidra://app/" scheme. Everything but `emit` runs on the GTK thread.
class WindowShell final : public Shell {
  public:
    static ShellStart<WindowShell> start(FileTable files, CommandHandler commands,
                                         const WindowSettings& settings);
    ~WindowShell() override;
    WindowShell(const WindowShell&) = delete;
    WindowShell& operator=(const WindowShell&) = delete;

    void emit(std::string_view event, std::string payload_json) override;
    // Returns once the window is closed.
    void run() override;
    std::optional<std::string> page_address() const override { return std::nullopt; }
    void set_close_to_tray(bool enabled) override;
    // WebKitGTK refuses the page's downloads, so the window asks where to save instead.
    SaveChoice choose_save_path(std::string_view suggested_name) override;

    struct Page;

  private:
    explicit WindowShell(std::shared_ptr<Page> page);

    std::shared_ptr<Page> page_;
};

}  // namespace calidra::platform
