#include "platform/linux/xdg_autostart.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "common/utf8.hpp"
#include "platform/linux/text_files.hpp"
#include "platform/paths.hpp"

namespace calidra::platform {
namespace {

constexpr std::string_view kEntryGroup = "[Desktop Entry]";

bool has_control_character(std::string_view text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// The escapes of a string value; readers undo them before anything else.
std::string escape_string_value(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The desktop skips an entry marked Hidden, and GNOME one whose own switch is off (which
// its settings write into this same file).
bool marked_off(std::string_view entry) {
    bool in_entry_group = false;
    while (!entry.empty()) {
        const auto end = entry.find('\n');
        const auto line = trimmed(entry.substr(0, end));
        entry.remove_prefix(end == std::string_view::npos ? entry.size() : end + 1);
        if (line.starts_with('[')) {
            in_entry_group = line == kEntryGroup;
            continue;
        }
        const auto equals = line.find('=');
        if (!in_entry_group || equals == std::string_view::npos) continue;
        const auto key = trimmed(line.substr(0, equals));
        const auto value = trimmed(line.substr(equals + 1));
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::filesystem::path> autostart_directory(const char* xdg_config_home,
                                                         const char* home) {
    if (xdg_config_home && std::filesystem::path(xdg_config_home).is_absolute())
        return std::filesystem::path(xdg_config_home) / "autostart";
    if (home && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".config" / "autostart";
    return std::nullopt;
}

std::optional<std::string> desktop_exec_value(const std::filesystem::path& executable) {
    const auto& path = executable.native();
    if (!executable.is_absolute() || !common::is_valid_utf8(path) || has_control_character(path))
        return std::nullopt;
    // Always quoted, so spaces and the other reserved characters need no thought; inside
    // the quotes these four take a backslash, and a percent sign is doubled so it is not
    // read as a field code.
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escape_string_value(quoted);
}

XdgAutostart::XdgAutostart(std::optional<std::filesystem::path> directory,
                           std::optional<std::filesystem::path> executable,
                           StartupIdentity identity)
    : directory_(std::move(directory)),
      executable_(std::move(executable)),
      identity_(std::move(identity)) {}

std::optional<std::filesystem::path> XdgAutostart::entry_path() const {
    if (!directory_) return std::nullopt;
    return *directory_ / (identity_.application_id + ".desktop");
}

bool XdgAutostart::enabled() const {
    const std::lock_guard lock(mutex_);
    const auto path = entry_path();
    if (!path) return false;
    const auto entry = read_text_file(*path);
    return entry && !marked_off(*entry);
}

std::optional<std::string> XdgAutostart::set_enabled(bool enabled) {
    const std::lock_guard lock(mutex_);
    if (!directory_)
        return "the user's configuration directory is unknown (neither XDG_CONFIG_HOME nor "
               "HOME is set)";
    return enabled ? write_entry() : remove_entry();
}

std::optional<std::string> XdgAutostart::write_entry() {
    if (!executable_) return "the program's own path is unknown";
    const auto exec = desktop_exec_value(*executable_);
    if (!exec)
        return "the program's path " + executable_->string() +
               " cannot be written in a desktop entry";

    std::error_code error;
    std::filesystem::create_directories(*directory_, error);
    if (error) return "cannot create " + directory_->string() + ": " + error.message();

    // Written beside the entry and renamed over it, so the desktop never reads half an entry.
    const auto path = *entry_path();
    auto partial = path;
    partial += ".partial-" + std::to_string(getpid());
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << kEntryGroup << '\n'
             << "Type=Application\n"
             << "Name=" << escape_string_value(identity_.name) << '\n'
             << "Comment=" << escape_string_value(identity_.comment) << '\n'
             << "Exec=" << *exec << '\n'
             << "Icon=" << escape_string_value(identity_.application_id) << '\n'
             << "Terminal=false\n"
             << "X-GNOME-Autostart-enabled=true\n";
        file.close();
        if (!file) {
            std::filesystem::remove(partial, error);
            return "cannot write " + partial.string();
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        const auto reason = "cannot write " + path.string() + ": " + error.message();
        std::filesystem::remove(partial, error);
        return reason;
    }
    return std::nullopt;
}

std::optional<std::string> XdgAutostart::remove_entry() {
    const auto path = *entry_path();
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error) return "cannot remove " + path.string() + ": " + error.message();
    return std::nullopt;
}

std::unique_ptr<LaunchOnStartup> launch_on_startup(const StartupIdentity& identity) {
    return std::make_unique<XdgAutostart>(
        autostart_directory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), executable_path(),
        identity);
}

}  // namespace calidra::platform
