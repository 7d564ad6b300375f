#include "platform/linux/window_shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/utf8.hpp"
#include "platform/browser/command_call.hpp"
#include "platform/browser/held_events.hpp"
#include "platform/browser/page_script.hpp"
#include "platform/linux/preferred_languages.hpp"
#include "platform/linux/tray_icon.hpp"

namespace calidra::platform {
namespace {

constexpr const char* kScheme = "calidra";
constexpr const char* kHost = "app";
constexpr const char* kPageUri = "calidra://app/";
constexpr const char* kMessageChannel = "calidra";
// A renderer that keeps crashing would take the machine's CPU with it if each crash
// brought a reload: a few reloads in this window, then the window says so instead.
constexpr int kReloadsAfterCrashes = 3;
constexpr std::chrono::seconds kCrashWindow{60};
constexpr const char* kRendererGaveUpPage =
    "<!doctype html><html><body style='background:#0a0e1a;color:#e2e8f0;font-family:sans-serif;"
    "padding:48px'><h1>Calidra's page keeps failing</h1><p>Its renderer ended several times "
    "in a row; the log says why. Restart Calidra to try again.</p></body></html>";

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, GFree>;

struct UriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};

bool is_app_uri(const char* text) {
    const std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(text, G_URI_FLAGS_NONE, nullptr));
    if (!uri) return false;
    const char* host = g_uri_get_host(uri.get());
    return g_strcmp0(g_uri_get_scheme(uri.get()), kScheme) == 0 && g_strcmp0(host, kHost) == 0;
}

// Frames the page itself creates empty are harmless; every other place is away from the app.
bool may_navigate_to(const char* uri) {
    return is_app_uri(uri) || g_strcmp0(uri, "about:blank") == 0 ||
           g_strcmp0(uri, "about:srcdoc") == 0;
}

void finish_with(WebKitURISchemeRequest* request, int status, const char* mime, const void* data,
                 std::size_t size) {
    GInputStream* stream =
        g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, mime);
    // The page's own fetches read the type from the headers, not from the response's type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

std::string string_field(const nlohmann::json& message, const char* key) {
    if (!message.is_object()) return {};
    const auto field = message.find(key);
    return field != message.end() && field->is_string() ? field->get<std::string>() : "";
}

// Serves "calidra://app/{path}" from the built-in files.
void serve_app_file(WebKitURISchemeRequest* request, gpointer files_pointer) {
    const auto& files = *static_cast<const FileTable*>(files_pointer);
    std::optional<PageFile> page;
    if (is_app_uri(webkit_uri_scheme_request_get_uri(request))) {
        const OwnedText path(
            g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr));
        page = resolve_page_request(files, path ? path.get() : "");
    }
    if (!page) {
        static constexpr char kNotFound[] = "Not found\n";
        return finish_with(request, 404, "text/plain", kNotFound, sizeof(kNotFound) - 1);
    }
    const std::string mime(page->mime_type);
    finish_with(request, 200, mime.c_str(), page->file->bytes.data(), page->file->bytes.size());
}

}  // namespace

// The window and its page; lives on the GTK thread. Events reach it through idle callbacks
// that hold only a weak reference, so a late one after the shell is gone does nothing.
struct WindowShell::Page {
    CommandHandler commands;
    WindowSettings settings;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    // Set once the current document's bridge object has told the shell it is there.
    bool attached = false;
    HeldEvents<std::string> held_events;
    // There while closing the window is to keep the program in the tray.
    std::unique_ptr<TrayIcon> tray;
    std::chrono::steady_clock::time_point first_crash_in_window;
    int crashes_in_window = 0;

    void set_close_to_tray(bool enabled) {
        if (!window) return;
        if (!enabled) {
            tray.reset();
            show_window_if_hidden();
            return;
        }
        if (tray) return;
        tray = std::make_unique<TrayIcon>(
            settings.application_id, settings.title,
            TrayIcon::Actions{.open = [this] { show_window(); },
                              .quit = [] { gtk_main_quit(); },
                              .lost = [this] { show_window_if_hidden(); },
                              .hottest_temperature = settings.hottest_temperature});
    }

    // True when the window went to the tray instead of closing. Without a tray that shows
    // the icon it closes as always: a hidden window nobody can reach would strand the
    // program.
    bool hide_instead_of_closing() {
        if (!tray || !tray->shown()) return false;
        gtk_widget_hide(window);
        return true;
    }

    void show_window() {
        if (!window) return;
        gtk_widget_show(window);
        gtk_window_present(GTK_WINDOW(window));
    }

    // Without the tray icon a hidden window could not be reached any more.
    void show_window_if_hidden() {
        if (window && !gtk_widget_get_visible(window)) show_window();
    }

    void deliver(std::string envelope) {
        if (!view) return;
        if (!attached) {
            held_events.hold(std::move(envelope));
            return;
        }
        push_to_page(envelope);
    }

    void attach() {
        attached = true;
        for (const auto& envelope : held_events.release())
            push_to_page(envelope);
    }

    void push_to_page(const std::string& envelope) {
        GVariantDict arguments;
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert(&arguments, "envelope", "s", common::to_valid_utf8(envelope).c_str());
        webkit_web_view_call_async_javascript_function(
            view, "window.__calidraShellDeliver(envelope);", -1, g_variant_dict_end(&arguments),
            nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    // Reloads the page after its renderer ended by itself, unless it keeps doing so.
    void recover_from_renderer_end(const char* what) {
        const auto now = std::chrono::steady_clock::now();
        if (crashes_in_window == 0 || now - first_crash_in_window > kCrashWindow) {
            first_crash_in_window = now;
            crashes_in_window = 0;
        }
        if (++crashes_in_window > kReloadsAfterCrashes) {
            settings.page_fault(std::string("The page's renderer ") + what +
                                " again; the window shows a notice instead of reloading it");
            webkit_web_view_load_alternate_html(view, kRendererGaveUpPage, kPageUri, nullptr);
            return;
        }
        settings.page_fault(std::string("The page's renderer ") + what + "; reloading the page");
        webkit_web_view_reload(view);
    }

    // The reply to one message of the bridge script, as JSON text.
    std::string answer(const std::string& message_text) {
        const auto message = nlohmann::json::parse(message_text, nullptr, false);
        const auto kind = string_field(message, "kind");
        if (kind == "attach") {
            attach();
            return "{}";
        }
        if (kind != "invoke")
            return nlohmann::json{{"error", "The shell does not understand this message"}}.dump();
        const auto args = message.contains("args") ? message["args"].dump() : "{}";
        const auto call = call_command(commands, string_field(message, "command"), args);
        if (call.outcome != CommandCall::Outcome::answered)
            return nlohmann::json{{"error", call.text}}.dump();
        return R"({"result":)" + call.text + "}";
    }
};

namespace {

using Page = WindowShell::Page;

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer page_pointer) {
    auto* page = static_cast<Page*>(page_pointer);
    std::string text;
    if (jsc_value_is_string(value)) {
        const OwnedText string(jsc_value_to_string(value));
        text = string.get();
    }
    const auto reply_text = common::to_valid_utf8(page->answer(text));
    JSCValue* reply_value = jsc_value_new_string(jsc_value_get_context(value), reply_text.c_str());
    webkit_script_message_reply_return_value(reply, reply_value);
    g_object_unref(reply_value);
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (may_navigate_to(uri))
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            // What the view cannot show would become a download.
            if (webkit_response_policy_decision_is_mime_type_supported(
                    WEBKIT_RESPONSE_POLICY_DECISION(decision)))
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            return TRUE;
    }
    return FALSE;
}

// Desktop notifications are the one permission the page gets; WebKit hands them to the
// desktop's notification service.
gboolean decide_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

// Granted from the start, so the page can show notifications without first asking from a
// click, which is the only time WebKit lets it ask.
void grant_notifications_to_the_page(WebKitWebContext* context, gpointer) {
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(kPageUri);
    GList* allowed = g_list_append(nullptr, origin);
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    g_list_free(allowed);
    webkit_security_origin_unref(origin);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer page_pointer) {
    return static_cast<Page*>(page_pointer)->hide_instead_of_closing() ? TRUE : FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer page_pointer) {
    // A new document brings a new bridge object; events wait for it to attach.
    if (load_event == WEBKIT_LOAD_STARTED) static_cast<Page*>(page_pointer)->attached = false;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer page_pointer) {
    auto* page = static_cast<Page*>(page_pointer);
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return page->recover_from_renderer_end("crashed");
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return page->recover_from_renderer_end("ran out of memory");
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return;
    }
}

void on_window_destroyed(GtkWidget*, gpointer page_pointer) {
    auto* page = static_cast<Page*>(page_pointer);
    page->tray.reset();
    page->window = nullptr;
    page->view = nullptr;
    if (gtk_main_level() > 0) gtk_main_quit();
}

std::string user_directory(const char* base, const std::string& folder) {
    const OwnedText path(g_build_filename(base, folder.c_str(), nullptr));
    return path.get();
}

WebKitWebContext* make_context(FileTable files, const WindowSettings& settings) {
    const auto data = user_directory(g_get_user_data_dir(), settings.storage_folder);
    const auto cache = user_directory(g_get_user_cache_dir(), settings.storage_folder);
    WebKitWebsiteDataManager* storage = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(storage);
    g_object_unref(storage);
    // WebKit hands the process locale to the page as it is, and "C" (many minimal
    // installs) is no language tag: the page's Intl calls would throw before it mounts.
    const auto languages = preferred_language_tags([](const char* name) { return g_getenv(name); });
    std::vector<const gchar*> language_list;
    for (const auto& tag : languages)
        language_list.push_back(tag.c_str());
    language_list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, language_list.data());

    webkit_web_context_register_uri_scheme(
        context, kScheme, serve_app_file, new FileTable(files),
        [](gpointer table) { delete static_cast<FileTable*>(table); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // A secure origin keeps local storage and the page's modern web features available.
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    g_signal_connect(context, "initialize-notification-permissions",
                     G_CALLBACK(grant_notifications_to_the_page), nullptr);
    return context;
}

WebKitUserContentManager* make_content_manager(Page* page) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const auto script = bridge_script(PageTransport::webkit);
    WebKitUserScript* bridge =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    const std::string signal =
        std::string("script-message-with-reply-received::") + kMessageChannel;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), page);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageChannel,
                                                                           nullptr);
    return content;
}

WebKitSettings* make_view_settings(const WindowSettings& settings) {
    WebKitSettings* view_settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(view_settings, settings.developer_tools);
    webkit_settings_set_javascript_can_open_windows_automatically(view_settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(view_settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(view_settings, FALSE);
    // The page is a dashboard whose changes are small and a second apart. Composited, every
    // change, down to the clock's tick, composites and reads back the whole window, which
    // without a GPU (virtual machines, remote X, many desktops) is tens of milliseconds of
    // processor time per frame: an idle page cost 5 % of a core. Painted directly, only the
    // changed places are drawn: 0.5 %.
    webkit_settings_set_hardware_acceleration_policy(view_settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return view_settings;
}

}  // namespace

bool open_display(const WindowSettings& settings) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    g_set_prgname(settings.application_id.c_str());
    g_set_application_name(settings.title.c_str());
    gdk_set_program_class(settings.window_class.c_str());
    return gtk_init_check(nullptr, nullptr);
}

ShellStart<WindowShell> WindowShell::start(FileTable files, CommandHandler commands,
                                           const WindowSettings& settings) {
    auto page = std::make_shared<Page>();
    page->commands = std::move(commands);
    page->settings = settings;

    WebKitWebContext* context = make_context(files, settings);
    WebKitUserContentManager* content = make_content_manager(page.get());
    WebKitSettings* view_settings = make_view_settings(settings);
    page->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, "settings",
                                              view_settings, nullptr));
    g_object_unref(view_settings);
    g_object_unref(content);
    g_object_unref(context);
    g_signal_connect(page->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(page->view, "permission-request", G_CALLBACK(decide_permission), nullptr);
    g_signal_connect(page->view, "load-changed", G_CALLBACK(on_load_changed), page.get());
    g_signal_connect(page->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     page.get());

    page->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* window = GTK_WINDOW(page->window);
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_role(window, settings.label.c_str());
    gtk_window_set_default_size(window, settings.width, settings.height);
    gtk_window_set_icon_name(window, settings.application_id.c_str());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(page->view));
    g_signal_connect(page->window, "delete-event", G_CALLBACK(on_delete_event), page.get());
    g_signal_connect(page->window, "destroy", G_CALLBACK(on_window_destroyed), page.get());

    webkit_web_view_load_uri(page->view, kPageUri);
    gtk_widget_show_all(page->window);
    gtk_window_present(window);
    return {std::unique_ptr<WindowShell>(new WindowShell(std::move(page))), {}};
}

WindowShell::WindowShell(std::shared_ptr<Page> page) : page_(std::move(page)) {}

WindowShell::~WindowShell() {
    if (page_->window) gtk_widget_destroy(page_->window);
}

namespace {

struct QueuedEvent {
    std::weak_ptr<Page> page;
    std::string envelope;
};

gboolean deliver_queued_event(gpointer queued_pointer) {
    auto* queued = static_cast<QueuedEvent*>(queued_pointer);
    if (const auto page = queued->page.lock()) page->deliver(std::move(queued->envelope));
    return G_SOURCE_REMOVE;
}

}  // namespace

void WindowShell::emit(std::string_view event, std::string payload_json) {
    auto* queued = new QueuedEvent{page_, event_envelope(event, payload_json)};
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver_queued_event, queued,
                    [](gpointer pointer) { delete static_cast<QueuedEvent*>(pointer); });
}

void WindowShell::set_close_to_tray(bool enabled) {
    struct QueuedChoice {
        std::weak_ptr<Page> page;
        bool enabled;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer choice_pointer) {
            const auto* choice = static_cast<QueuedChoice*>(choice_pointer);
            if (const auto page = choice->page.lock()) page->set_close_to_tray(choice->enabled);
            return G_SOURCE_REMOVE;
        },
        new QueuedChoice{page_, enabled},
        [](gpointer pointer) { delete static_cast<QueuedChoice*>(pointer); });
}

void WindowShell::run() {
    gtk_main();
}

// Commands are answered on the GTK thread, so the dialog runs there, modal to the window,
// in a main loop of its own while the command waits for its answer.
SaveChoice WindowShell::choose_save_path(std::string_view suggested_name) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "Export CSV", GTK_WINDOW(page_->window), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, std::string(suggested_name).c_str());
    SaveChoice choice{SaveChoice::Kind::cancelled, {}};
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
            choice = {SaveChoice::Kind::chosen, std::filesystem::path(file)};
            g_free(file);
        }
    }
    g_object_unref(dialog);
    return choice;
}

}  // namespace calidra::platform
