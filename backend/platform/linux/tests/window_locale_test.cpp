// The real user interface in the real window, started under the locales users have: it
// must mount in every one of them, and a page that fails must say so on screen and in the
// log instead of leaving the window empty.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/commands.hpp"
#include "core/page_error_log.hpp"
#include "model/sensor_cache.hpp"
#include "platform/browser/embedded_files.hpp"
#include "platform/linux/tests/window_test_support.hpp"
#include "platform/linux/window_shell.hpp"

namespace calidra::platform {
namespace {

using nlohmann::json;

// Polls run 200 ms apart, and 100 of them allow about 20 seconds for the page before the window is
// closed anyway.
constexpr guint kPollMilliseconds = 200;
constexpr int kPollsBeforeGivingUp = 100;

// What the page shows, as JSON text: the header's title, the Dashboard's summary cards,
// the fault screen if there is one, and the language the page was given.
constexpr const char* kProbe = R"(JSON.stringify({
  title: document.querySelector('.app-header h1')?.textContent ?? null,
  summaryCards: Array.from(document.querySelectorAll('.stat-card-label'), (e) => e.textContent),
  fault: document.querySelector('.page-fault')?.textContent ?? null,
  language: navigator.language,
  languages: Array.from(navigator.languages),
}))";

// Makes every number format throw, as the chart library's did under the "C" locale, before
// any module of the page runs.
constexpr const char* kBreakNumberFormats =
    "Intl.NumberFormat = function () { throw new RangeError('no number formats here'); };";

// Two active sensors with one reading each and `initialized` set, so the Dashboard has data to
// show without any real hardware.
model::SensorCacheHandle cache_with_sensors() {
    auto cache = model::make_sensor_cache();
    cache->with_lock([](model::SensorCache& state) {
        state.sensors = {
            {.id = "cpu-temp",
             .name = "CPU Package",
             .category = "CPU",
             .status = "active",
             .hardwareName = "CPU"},
            {.id = "gpu-temp",
             .name = "GPU Core",
             .category = "GPU",
             .status = "active",
             .hardwareName = "GPU"},
        };
        state.readings = {{.sensorId = "cpu-temp", .temperature = 48.5, .timestamp = 1},
                          {.sensorId = "gpu-temp", .temperature = 41.0, .timestamp = 1}};
        state.initialized = true;
    });
    return cache;
}

// The failure each run provokes: none, a page script that throws while loading, or a killed
// renderer that has to come back.
enum class Trouble { none, number_formats_throw, renderer_crashes };

// State shared by the poll loop and its answer callback for one window start; `seen` holds the
// probe's last parsed answer, or null when none counts yet.
struct Probe {
    WebKitWebView* view = nullptr;
    Trouble trouble = Trouble::none;
    bool renderer_killed = false;
    int polls = 0;
    json seen;
};

// The web view's renderer: the WebKitWebProcess this process started.
void kill_the_renderer() {
    // Each /proc entry's stat begins "pid (comm) state ppid". The kernel cuts comm to 15
    // characters, so the name shows as "WebKitWebProces" inside parentheses, hence the substring
    // search. Matching the parent pid limits the kill to this process's own children.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name;
        char state = 0;
        pid_t parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == getpid() &&
            name.find("WebKitWebProces") != std::string::npos)
            kill(std::stoi(pid), SIGKILL);
    }
}

// A throwing page is done once the fault screen shows; otherwise it is done once the Dashboard
// shows at least its four summary cards.
bool page_is_done(const json& seen, Trouble trouble) {
    // Nothing seen yet: the page is loading, or its renderer is gone.
    if (!seen.is_object()) return false;
    if (trouble == Trouble::number_formats_throw) return seen.value("fault", json()).is_string();
    return seen.value("summaryCards", json::array()).size() >= 4;
}

// Declared ahead because the answer callback schedules the next poll.
void poll_page(Probe* probe);

void on_probe_answer(GObject* view, GAsyncResult* result, gpointer probe_pointer) {
    auto* probe = static_cast<Probe*>(probe_pointer);
    // A null result means the script could not run, as while the renderer is gone; `seen` then
    // keeps its previous value.
    if (JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
        gchar* text = jsc_value_to_string(value);
        // Parsing without exceptions turns bad text into a discarded value, which is not an
        // object, so `page_is_done` reports false for it.
        probe->seen = json::parse(text, nullptr, false);
        g_free(text);
        g_object_unref(value);
    }
    const bool done = page_is_done(probe->seen, probe->trouble);
    // The first time the page is complete in a crash run, its renderer is killed. `seen` is
    // cleared so that only an answer from the reloaded page can finish the run.
    if (done && probe->trouble == Trouble::renderer_crashes && !probe->renderer_killed) {
        kill_the_renderer();
        probe->renderer_killed = true;
        probe->seen = nullptr;
    } else if (done || ++probe->polls == kPollsBeforeGivingUp) {
        gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(probe->view))));
        return;
    }
    // Each timeout removes itself and the next one is scheduled only from an answer, so at most
    // one probe is in flight at a time.
    g_timeout_add(
        kPollMilliseconds,
        [](gpointer pointer) {
            poll_page(static_cast<Probe*>(pointer));
            return G_SOURCE_REMOVE;
        },
        probe);
}

void poll_page(Probe* probe) {
    webkit_web_view_evaluate_javascript(probe->view, kProbe, -1, nullptr, nullptr, nullptr,
                                        on_probe_answer, probe);
}

// Picks a toplevel whose single child is a web view; if several match, the last one in the list
// wins.
WebKitWebView* the_view() {
    GList* toplevels = gtk_window_list_toplevels();
    WebKitWebView* view = nullptr;
    for (GList* item = toplevels; item; item = item->next)
        if (GTK_IS_BIN(item->data) && WEBKIT_IS_WEB_VIEW(gtk_bin_get_child(GTK_BIN(item->data))))
            view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(item->data)));
    g_list_free(toplevels);
    return view;
}

// One start of the window over the built user interface, as the program starts it.
json show_the_app(Trouble trouble) {
    // The same settings the program opens its window with, so size, title and storage match a real
    // start.
    const auto settings = testing::program_window_settings();
    if (!open_display(settings)) return {{"failure", "no display"}};
    // Captures the log for this start; the "[UI]" lines are read from it after the window closes.
    base::ScopedLogCapture log;
    core::PageErrorLog page_errors;
    const auto cache = cache_with_sensors();
    // Sensor commands go to the core dispatcher first, then page error reports, and the startup
    // setting is answered "false". Anything else gets nullopt.
    auto commands = [&](std::string_view command,
                        std::string_view args) -> std::optional<CommandReply> {
        if (auto answer = core::commandDispatcher(command, cache)) return std::move(*answer);
        if (auto answer = core::dispatch_page_error_report(command, args, page_errors))
            return answer;
        if (command == "get_launch_on_startup") return CommandReply("false");
        return std::nullopt;
    };
    auto window_settings = settings;
    // Faults the shell sees are also reported to the page error log; `page_errors` lives on this
    // frame and must outlive `run`.
    window_settings.page_fault = [&](std::string_view fault) { page_errors.report(fault); };
    auto started = WindowShell::start(built_in_ui_files(), commands, window_settings);
    if (!started.shell) return {{"failure", started.error}};

    Probe probe;
    probe.view = the_view();
    probe.trouble = trouble;
    // The page has already loaded by now, so the throwing script is added at document start and
    // the page is reloaded; the override is then in place before any module runs.
    if (trouble == Trouble::number_formats_throw) {
        WebKitUserScript* script =
            webkit_user_script_new(kBreakNumberFormats, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(probe.view),
                                               script);
        webkit_user_script_unref(script);
        webkit_web_view_reload(probe.view);
    }
    // `probe` is on this stack frame and every callback points at it, so the first poll starts
    // only now and the window is closed by the poll loop itself.
    poll_page(&probe);
    started.shell->run();

    // Only lines the page's error path logs with "[UI]" are returned, so an empty array means the
    // page reported no failure.
    json ui_lines = json::array();
    for (const auto& line : log.lines())
        if (line.starts_with("[UI]")) ui_lines.push_back(line);
    return {{"page", probe.seen}, {"uiLog", ui_lines}};
}

// The locale is read when the process starts, so each start has its own environment.
json show_the_app_in_child(const std::string& lang, Trouble trouble = Trouble::none) {
    // The body runs in a forked child; `getpid` there gives a folder unique to that start.
    return testing::json_from_child([&] {
        const auto home = std::filesystem::temp_directory_path() /
                          ("calidra-locale-test-" + std::to_string(getpid()));
        // WebKit's data and cache go to a throwaway folder, not the user's.
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        // These variables override LANG in locale lookup, so they are cleared to let `lang` alone
        // decide.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            unsetenv(name);
        setenv("LANG", lang.c_str(), 1);
        auto shown = show_the_app(trouble);
        // WebKit's helper processes may still be writing there as the window closes.
        std::error_code still_in_use;
        // The error_code overload keeps a folder still in use from throwing out of the child.
        std::filesystem::remove_all(home, still_in_use);
        return shown;
    });
}

bool has_display() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Holds an X connection for the whole test, because the locale test starts the window eight times
// in a row.
class WindowLocales : public ::testing::Test {
  private:
    testing::DisplayHold display_;
};

TEST_F(WindowLocales, TheDashboardShowsInEveryLocale) {
    if (!has_display()) GTEST_SKIP() << "needs a display; scripts/test runs it under Xvfb";
    // Each locale is paired with the language the page must report. Here "C", "POSIX" and even a
    // malformed value like "=bad@@locale" must all come out as "en-US".
    const std::vector<std::pair<std::string, std::string>> locales{
        {"C", "en-US"},           {"C.UTF-8", "en-US"},      {"C.utf8", "en-US"},
        {"POSIX", "en-US"},       {"en_US.UTF-8", "en-US"},  {"de_DE.UTF-8", "de-DE"},
        {"ja_JP.UTF-8", "ja-JP"}, {"=bad@@locale", "en-US"},
    };
    // Four labels, matching the count `page_is_done` waits for.
    const json summary_cards = {"Active Sensors", "Hottest", "Average", "CPU Power"};
    for (const auto& [lang, language] : locales) {
        const auto run = show_the_app_in_child(lang);
        ASSERT_FALSE(run.contains("failure")) << lang << ": " << run.dump();
        EXPECT_EQ(run["page"]["title"], "Dashboard") << lang << ": " << run.dump();
        EXPECT_EQ(run["page"]["summaryCards"], summary_cards) << lang;
        EXPECT_EQ(run["page"]["language"], language) << lang;
        // An empty UI log proves the page loaded without any reported fault in that locale.
        EXPECT_EQ(run["uiLog"], json::array()) << lang;
    }
}

TEST_F(WindowLocales, APageThatFailsToLoadSaysSoOnScreenAndInTheLog) {
    if (!has_display()) GTEST_SKIP() << "needs a display; scripts/test runs it under Xvfb";
    // Every number format throws before the page's modules run, which must show the fault screen
    // instead of an empty window.
    const auto run = show_the_app_in_child("C.UTF-8", Trouble::number_formats_throw);
    ASSERT_FALSE(run.contains("failure")) << run.dump();
    const auto fault = run["page"].value("fault", "");
    EXPECT_NE(fault.find("The page could not be loaded"), std::string::npos) << fault;
    EXPECT_NE(fault.find("RangeError: no number formats here"), std::string::npos) << fault;
    EXPECT_NE(fault.find("Reload"), std::string::npos) << fault;
    // Exactly one UI log line: the same fault is logged once, not once per poll or retry.
    ASSERT_EQ(run["uiLog"].size(), 1U) << run.dump();
    EXPECT_EQ(run["uiLog"][0],
              "[UI] The page could not be loaded: RangeError: no number formats here");
}

TEST_F(WindowLocales, ARendererThatCrashesIsReloadedAndLogged) {
    if (!has_display()) GTEST_SKIP() << "needs a display; scripts/test runs it under Xvfb";
    // The renderer is killed once the Dashboard has shown; the run passes only if the reloaded
    // page shows it again.
    const auto run = show_the_app_in_child("C.UTF-8", Trouble::renderer_crashes);
    ASSERT_FALSE(run.contains("failure")) << run.dump();
    EXPECT_EQ(run["page"]["title"], "Dashboard") << run.dump();
    EXPECT_EQ(run["uiLog"], json::array({"[UI] The page's renderer crashed; reloading the page"}));
}

}  // namespace
}  // namespace calidra::platform
