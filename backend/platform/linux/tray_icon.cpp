#include "platform/linux/tray_icon.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstdio>

namespace calidra::platform {
namespace {

constexpr guint kRefreshSeconds = 2;

std::string temperature_label(std::optional<double> celsius) {
    if (!celsius) return {};
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f°C", *celsius);
    return text;
}

GtkWidget* menu_item(GtkWidget* menu, const char* label, std::function<void()>* action) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer action_pointer) {
                         (*static_cast<std::function<void()>*>(action_pointer))();
                     }),
                     action);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

}  // namespace

TrayIcon::TrayIcon(const std::string& application_id, const std::string& title, Actions actions)
    : actions_(std::move(actions)), title_(title) {
    indicator_ = app_indicator_new(application_id.c_str(), application_id.c_str(),
                                   APP_INDICATOR_CATEGORY_HARDWARE);
    g_signal_connect(indicator_, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED,
                     G_CALLBACK(on_connection_changed), this);

    menu_ = gtk_menu_new();
    g_object_ref_sink(menu_);
    GtkWidget* open = menu_item(menu_, "Open", &actions_.open);
    menu_item(menu_, "Quit", &actions_.quit);
    gtk_widget_show_all(menu_);
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
    // A middle click on the icon opens the window too, where the tray supports it.
    app_indicator_set_secondary_activate_target(indicator_, open);

    refresh_temperature();
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    refresh_source_ = g_timeout_add_seconds(
        kRefreshSeconds,
        [](gpointer self) -> gboolean {
            static_cast<TrayIcon*>(self)->refresh_temperature();
            return G_SOURCE_CONTINUE;
        },
        this);
}

TrayIcon::~TrayIcon() {
    g_source_remove(refresh_source_);
    g_signal_handlers_disconnect_by_data(indicator_, this);
    // Passive first: the indicator warns when it is finalized while still active.
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
}

void TrayIcon::refresh_temperature() {
    const auto label = temperature_label(actions_.hottest_temperature());
    app_indicator_set_label(indicator_, label.c_str(), "000.0°C");
    const auto title = label.empty() ? title_ : title_ + " · hottest " + label;
    app_indicator_set_title(indicator_, title.c_str());
}

void TrayIcon::on_connection_changed(AppIndicator*, int connected, void* self_pointer) {
    auto* self = static_cast<TrayIcon*>(self_pointer);
    const bool was_shown = self->shown_;
    self->shown_ = connected != FALSE;
    if (was_shown && !self->shown_) self->actions_.lost();
}

}  // namespace calidra::platform
