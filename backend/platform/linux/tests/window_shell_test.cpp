#include "platform/linux/window_shell.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/browser/tests/scenario_harness.hpp"
#include "platform/linux/tests/window_test_support.hpp"

namespace calidra::platform {

FileTable scenario_page_files();

namespace {

using nlohmann::json;

constexpr guint kScenarioTimeoutSeconds = 60;

GtkWindow* the_window() {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = toplevels; item; item = item->next)
        if (gtk_widget_get_visible(GTK_WIDGET(item->data))) found = GTK_WINDOW(item->data);
    g_list_free(toplevels);
    return found;
}

// One run of the program's window over the scenario page, as the program runs it: the
// window stays until closed, and the process ends right after. Returns the page's report
// with what the harness saw of the window added under "window".
json run_window_scenario() {
    const auto settings = testing::program_window_settings();
    if (!open_display(settings)) return {{"failure", "no display"}};
    testing::ScenarioHarness harness;
    Shell* shell = nullptr;
    json window;
    harness.on_report = [&](const json&) {
        GtkWindow* main_window = the_window();
        int width = 0;
        int height = 0;
        gtk_window_get_size(main_window, &width, &height);
        window["title"] = gtk_window_get_title(main_window);
        window["role"] = gtk_window_get_role(main_window);
        window["size"] = {width, height};
        window["resizable"] = gtk_window_get_resizable(main_window) != FALSE;
        window["decorated"] = gtk_window_get_decorated(main_window) != FALSE;
        return json{{"tryNavigation", true}, {"askPermissions", true}};
    };
    harness.on_still_here = [&](const json& findings) {
        window["permissions"] = findings["permissions"];
        auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(the_window())));
        window["uriAfterNavigation"] = webkit_web_view_get_uri(view);
        // Closed the way a user closes it, once this command has been answered.
        g_idle_add(
            [](gpointer) {
                gtk_window_close(the_window());
                return G_SOURCE_REMOVE;
            },
            nullptr);
    };

    auto started = WindowShell::start(scenario_page_files(), harness.commands(shell), settings);
    if (!started.shell) return {{"failure", started.error}};
    shell = started.shell.get();
    g_timeout_add_seconds(
        kScenarioTimeoutSeconds,
        [](gpointer) {
            gtk_window_close(the_window());
            return G_SOURCE_REMOVE;
        },
        nullptr);
    shell->run();

    auto report =
        harness.wait_for_report(std::chrono::seconds(0)).value_or(json{{"failure", "no report"}});
    report["window"] = window;
    return report;
}

// A second run must be a new process to prove what persists.
json run_in_child(const std::filesystem::path& home) {
    return testing::json_from_child([&] {
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        return run_window_scenario();
    });
}

TEST(WindowShell, ShowsThePageAndKeepsItsStorageAcrossRuns) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "needs a display; scripts/test runs it under Xvfb";
    const testing::DisplayHold display;
    const auto home = std::filesystem::temp_directory_path() /
                      ("calidra-window-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "cache");

    const auto first = run_in_child(home);
    testing::expect_scenario_passed(first);
    EXPECT_EQ(first["storedBefore"], nullptr);
    EXPECT_EQ(first["innerSize"], json::parse("[1200,800]"));
    // Notifications are the one permission the page is granted.
    const json expected_window = {
        {"title", "Calidra"},
        {"role", "main"},
        {"size", {1200, 800}},
        {"resizable", true},
        {"decorated", true},
        {"uriAfterNavigation", "calidra://app/"},
        {"permissions", {{"notification", "granted"}, {"geolocation", "denied"}}}};
    EXPECT_EQ(first["window"], expected_window);
    EXPECT_TRUE(std::filesystem::exists(home / "data" / "calidra"));

    const auto second = run_in_child(home);
    testing::expect_scenario_passed(second);
    EXPECT_EQ(second["storedBefore"], "1");
    // WebKit's helper processes may still be writing there as the last window closes.
    std::error_code still_in_use;
    std::filesystem::remove_all(home, still_in_use);
}

}  // namespace
}  // namespace calidra::platform
