// Closing the window with the tray preference on, under Xvfb, against a stand-in for the
// desktop's tray: a StatusNotifierWatcher on a private D-Bus session bus, driven the way a
// panel drives it (item properties, the exported menu, its "clicked" events).
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/linux/window_shell.hpp"

namespace calidra::platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPatience = 30s;

// No service directories: nothing on this bus starts other programs on demand.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

constexpr const char* kWatcherInterface = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)";

const unsigned char kPage[] = "<!doctype html><title>Tray</title><p>Tray</p>";
const EmbeddedFile kPageFiles[] = {{"index.html", {kPage, sizeof(kPage) - 1}}};

// A session bus of our own, ended with the test.
class PrivateBus {
  public:
    explicit PrivateBus(const fs::path& config) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // It complains that it may not raise its file limit, which is of no matter here.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string config_option = "--config-file=" + config.string();
        const char* argv[] = {"dbus-daemon", config_option.c_str(), "--nofork", "--print-address",
                              nullptr};
        const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr,
                                         const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) pid_ = 0;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            address_ += c;
        close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = 0;
    std::string address_;
};

// One run of the window in a child process: it turns the tray preference on, closes the
// window whenever the test writes a byte, and reports as lines "shown" and "hidden" when the
// window appears or goes after that, and "ended" when the shell's run returns.
class WindowChild {
  public:
    WindowChild(const std::string& bus_address, const fs::path& home) {
        int commands[2];
        int reports[2];
        if (pipe(commands) != 0 || pipe(reports) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(commands[1]);
            close(reports[0]);
            run(bus_address, home, commands[0], reports[1]);
        }
        close(commands[0]);
        close(reports[1]);
        commands_ = commands[1];
        reports_ = reports[0];
    }
    ~WindowChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(commands_);
        close(reports_);
    }

    void close_window() const { (void)!write(commands_, "c", 1); }

    // The next report; empty when the child ended or said nothing in time. The context's
    // D-Bus traffic is served meanwhile.
    std::string next_report() {
        const auto deadline = Clock::now() + kPatience;
        std::string line;
        while (Clock::now() < deadline) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            pollfd ready{reports_, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0) continue;
            char c = 0;
            if (read(reports_, &c, 1) != 1) return line;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    // The exit status once the child has ended by itself, or -1 in time.
    int exit_status() {
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    [[noreturn]] static void run(const std::string& bus_address, const fs::path& home, int commands,
                                 int reports) {
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        static int report_fd = reports;
        const auto report = [](const char* line) {
            (void)!write(report_fd, line, std::strlen(line));
            (void)!write(report_fd, "\n", 1);
        };
        WindowSettings settings{.title = "Calidra",
                                .label = "main",
                                .application_id = "org.calidra.Calidra",
                                .window_class = "Calidra",
                                .width = 400,
                                .height = 300,
                                .developer_tools = false,
                                .storage_folder = "calidra",
                                .hottest_temperature = [] { return std::optional(72.5); }};
        if (!open_display(settings)) _exit(2);
        auto started = WindowShell::start(
            FileTable(kPageFiles),
            [](std::string_view, std::string_view) -> std::optional<CommandReply> {
                return std::nullopt;
            },
            settings);
        if (!started.shell) _exit(3);

        static GtkWidget* window = nullptr;
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* item = toplevels; item; item = item->next)
            if (gtk_widget_get_visible(GTK_WIDGET(item->data))) window = GTK_WIDGET(item->data);
        g_list_free(toplevels);
        g_signal_connect(window, "show", G_CALLBACK(+[](GtkWidget*, gpointer) {
                             (void)!write(report_fd, "shown\n", 6);
                         }),
                         nullptr);
        g_signal_connect(window, "hide", G_CALLBACK(+[](GtkWidget*, gpointer) {
                             (void)!write(report_fd, "hidden\n", 7);
                         }),
                         nullptr);
        GIOChannel* channel = g_io_channel_unix_new(commands);
        g_io_add_watch(
            channel, G_IO_IN,
            [](GIOChannel* source, GIOCondition, gpointer) -> gboolean {
                char c = 0;
                if (read(g_io_channel_unix_get_fd(source), &c, 1) != 1) return G_SOURCE_REMOVE;
                gtk_window_close(GTK_WINDOW(window));
                return G_SOURCE_CONTINUE;
            },
            nullptr);

        started.shell->set_close_to_tray(true);
        started.shell->run();
        report("ended");
        _exit(0);
    }

    pid_t pid_ = 0;
    int commands_ = -1;
    int reports_ = -1;
};

struct GVariantDeleter {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using OwnedVariant = std::unique_ptr<GVariant, GVariantDeleter>;

// The desktop's side: a StatusNotifierWatcher that takes the item's registration, and the
// calls a panel makes to the item and its menu.
class FakeTray {
  public:
    explicit FakeTray(const std::string& bus_address) {
        connection_ = g_dbus_connection_new_for_address_sync(
            bus_address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!connection_) return;
        node_ = g_dbus_node_info_new_for_xml(kWatcherInterface, nullptr);
        static const GDBusInterfaceVTable vtable = {on_method_call, on_get_property, nullptr, {}};
        g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher",
                                          node_->interfaces[0], &vtable, this, nullptr, nullptr);
        OwnedVariant owned(call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "RequestName",
                                g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u)));
    }
    ~FakeTray() {
        if (connection_) g_object_unref(connection_);
        if (node_) g_dbus_node_info_unref(node_);
    }

    bool connected() const { return connection_ != nullptr; }

    // Serves the bus until an item registers; false when none does in time.
    bool wait_for_item() {
        const auto deadline = Clock::now() + kPatience;
        while (item_path_.empty() && Clock::now() < deadline) {
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(10ms);
        }
        return !item_path_.empty();
    }

    std::string item_property(const char* name) {
        OwnedVariant reply(call(item_owner_.c_str(), item_path_.c_str(),
                                "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.kde.StatusNotifierItem", name)));
        if (!reply) return {};
        GVariant* boxed = nullptr;
        g_variant_get(reply.get(), "(v)", &boxed);
        const OwnedVariant value(boxed);
        return g_variant_get_string(value.get(), nullptr);
    }

    // The id of the top-level menu entry with this label; -1 when there is none.
    int menu_entry(const std::string& menu_path, const char* label) {
        OwnedVariant reply(call(item_owner_.c_str(), menu_path.c_str(), "com.canonical.dbusmenu",
                                "GetLayout",
                                g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(nullptr, 0))));
        if (!reply) return -1;
        guint revision = 0;
        GVariant* layout = nullptr;
        g_variant_get(reply.get(), "(u@(ia{sv}av))", &revision, &layout);
        const OwnedVariant owned_layout(layout);
        const OwnedVariant children(g_variant_get_child_value(layout, 2));
        for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
            const OwnedVariant boxed(g_variant_get_child_value(children.get(), i));
            const OwnedVariant child(g_variant_get_variant(boxed.get()));
            gint32 id = 0;
            g_variant_get_child(child.get(), 0, "i", &id);
            const OwnedVariant properties(g_variant_get_child_value(child.get(), 1));
            const char* entry_label = nullptr;
            if (g_variant_lookup(properties.get(), "label", "&s", &entry_label) &&
                g_strcmp0(entry_label, label) == 0)
                return id;
        }
        return -1;
    }

    // Sent without waiting, as a panel does: "Quit" may end the program before it replies.
    void click(const std::string& menu_path, int entry) {
        g_dbus_connection_call(
            connection_, item_owner_.c_str(), menu_path.c_str(), "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", entry, "clicked", g_variant_new_int32(0), 0u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }

  private:
    GVariant* call(const char* destination, const char* path, const char* interface,
                   const char* method, GVariant* arguments) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, destination, path, interface, method, arguments, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (error) {
            ADD_FAILURE() << method << ": " << error->message;
            g_error_free(error);
        }
        return reply;
    }

    static void on_method_call(GDBusConnection*, const char* sender, const char*, const char*,
                               const char* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self_pointer) {
        auto* self = static_cast<FakeTray*>(self_pointer);
        if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
            const char* path = nullptr;
            g_variant_get(parameters, "(&s)", &path);
            self->item_owner_ = sender;
            self->item_path_ = path;
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                     const char* property, GError**, gpointer) {
        if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0)
            return g_variant_new_boolean(TRUE);
        if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
        return g_variant_new_strv(nullptr, 0);
    }

    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    std::string item_owner_;
    std::string item_path_;
};

// Both windows are forked before this process talks D-Bus itself, because a child of a
// process with GDBus's worker thread running could inherit its locks taken.
TEST(TrayIcon, ClosingKeepsTheProgramInTheTrayOnlyWhileATrayShowsIt) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display; scripts/test runs it under Xvfb";
    const auto home = fs::temp_directory_path() / ("calidra-tray-test-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "cache");
    std::ofstream(home / "bus.conf") << kBusConfig;

    PrivateBus tray_bus(home / "bus.conf");
    PrivateBus trayless_bus(home / "bus.conf");
    if (tray_bus.address().empty() || trayless_bus.address().empty())
        GTEST_SKIP() << "dbus-daemon could not start a private bus";
    WindowChild with_tray(tray_bus.address(), home);
    WindowChild without_tray(trayless_bus.address(), home);

    // No tray on its bus: closing ends the program, as without the preference.
    without_tray.close_window();
    std::string report;
    do {
        report = without_tray.next_report();
    } while (report == "hidden");
    EXPECT_EQ(report, "ended");
    EXPECT_EQ(without_tray.exit_status(), 0);

    FakeTray tray(tray_bus.address());
    ASSERT_TRUE(tray.connected());
    ASSERT_TRUE(tray.wait_for_item());
    EXPECT_EQ(tray.item_property("XAyatanaLabel"), "72.5°C");
    EXPECT_EQ(tray.item_property("Title"), "Calidra · hottest 72.5°C");
    const auto menu = tray.item_property("Menu");
    const int open = tray.menu_entry(menu, "Open");
    const int quit = tray.menu_entry(menu, "Quit");
    ASSERT_GE(open, 0);
    ASSERT_GE(quit, 0);

    with_tray.close_window();
    EXPECT_EQ(with_tray.next_report(), "hidden");
    tray.click(menu, open);
    EXPECT_EQ(with_tray.next_report(), "shown");
    with_tray.close_window();
    EXPECT_EQ(with_tray.next_report(), "hidden");
    tray.click(menu, quit);
    EXPECT_EQ(with_tray.next_report(), "ended");
    EXPECT_EQ(with_tray.exit_status(), 0);

    fs::remove_all(home);
}

}  // namespace
}  // namespace calidra::platform
