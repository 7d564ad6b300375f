#pragma once

#include <functional>
#include <optional>
#include <string>

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace calidra::platform {

// The program's StatusNotifierItem, through libayatana-appindicator: the program's icon,
// the hottest temperature beside it and in its title, and a menu of "Open" and "Quit".
// Lives on the GTK thread.
class TrayIcon {
  public:
    struct Actions {
        std::function<void()> open;
        std::function<void()> quit;
        // The desktop's tray went away while the icon was shown in it.
        std::function<void()> lost;
        // The hottest temperature now, in degrees Celsius; asked every few seconds.
        std::function<std::optional<double>()> hottest_temperature;
    };

    TrayIcon(const std::string& application_id, const std::string& title, Actions actions);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Whether a tray shows the icon: true once the desktop's StatusNotifierWatcher has
    // accepted it, false again when that watcher goes away. Without one the icon is
    // nowhere to be seen, so nothing may depend on it.
    bool shown() const { return shown_; }

  private:
    void refresh_temperature();
    static void on_connection_changed(AppIndicator*, int connected, void* self);

    Actions actions_;
    std::string title_;
    AppIndicator* indicator_ = nullptr;
    GtkWidget* menu_ = nullptr;
    unsigned refresh_source_ = 0;
    bool shown_ = false;
};

}  // namespace calidra::platform
