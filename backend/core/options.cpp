/*
 * Turns the arguments after the program's name into one run's options, or into a refusal with a
 * message. Each argument is read in turn. For the three options that need a value, it is taken
 * after '=' or from the next argument. The first bad argument stops parsing with a refusal. The
 * choice of window or browser shell is settled only after every argument is read. help_text builds
 * the usage text from the configured description and default port.
 */
#include "core/options.hpp"

#include <charconv>
#include <optional>

namespace calidra::core {
namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
    unsigned value = 0;
    // from_chars on an unsigned accepts no sign or spaces, and a number too large for unsigned
    // gives an error; the checks below also reject trailing text such as "80a" and values like
    // 70000.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

CommandLine refuse(std::string error) {
    CommandLine refused;
    refused.action = CommandLine::Action::refuse;
    refused.error = std::move(error);
    return refused;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine result;
    auto& options = result.options;
    bool window = false;
    bool serve = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view name = arguments[i];
        // "--port=8080" and "--port 8080" mean the same.
        std::optional<std::string_view> attached_value;
        // Only arguments starting with "--" split at '=': "--port=8080" gives name "--port" and
        // value "8080", while "-x=1" stays whole and is refused as unknown.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
            attached_value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const bool takes_value = name == "--port" || name == "--bind" || name == "--token-file";
        // For example, "--help=yes" is refused rather than read as --help.
        if (attached_value && !takes_value)
            return refuse("option '" + std::string(name) + "' takes no value");
        std::string_view value;
        if (takes_value) {
            if (attached_value) {
                value = *attached_value;
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value even if it starts with '-': "--bind
                // --verbose" binds to "--verbose".
                value = arguments[++i];
            } else {
                return refuse("option '" + std::string(name) + "' needs a value");
            }
        }

        if (name == "--help") {
            // --help outranks --version: it replaces an earlier --version, and a later --version
            // leaves it in place.
            result.action = CommandLine::Action::show_help;
        } else if (name == "--version") {
            if (result.action == CommandLine::Action::run)
                result.action = CommandLine::Action::show_version;
        } else if (name == "--window") {
            window = true;
        } else if (name == "--serve") {
            serve = true;
        } else if (name == "--devtools") {
            options.developer_tools = true;
        } else if (name == "--elevate-bridge") {
            options.elevate_bridge = true;
        } else if (name == "--verbose") {
            options.verbose = true;
        } else if (name == "--port") {
            const auto port = parse_port(value);
            if (!port)
                return refuse("'--port' needs a whole number from 0 to 65535, not '" +
                              std::string(value) + "'");
            options.port = *port;
        } else if (name == "--bind") {
            // An empty attached value, as in "--bind=", is refused here; "--port=" fails in
            // parse_port instead.
            if (value.empty()) return refuse("'--bind' needs an address");
            options.bind_address = value;
        } else if (name == "--token-file") {
            if (value.empty()) return refuse("'--token-file' needs a file");
            options.token_file = value;
        } else if (name.starts_with("-")) {
            return refuse("unknown option '" + std::string(name) + "'");
        } else {
            return refuse("unexpected argument '" + std::string(name) + "'");
        }
    }
    // Checked after the loop, so the order of the two flags does not matter; with neither flag,
    // the shell stays automatic.
    if (window && serve) return refuse("'--window' and '--serve' cannot be used together");
    if (window) options.shell = platform::ShellKind::window;
    if (serve) options.shell = platform::ShellKind::browser;
    return result;
}

std::string help_text() {
    std::string text = "Usage: calidra [OPTION]...\n";
    text += app_config::kDescription;
    // The default port is spliced into the raw text, so the help always follows kDefaultPort.
    text += R"(

Opens the monitor in a window when a display is available. Without one, it serves the
monitor to a web browser on this machine and prints the address to open.

  --window            always open the window; fail when there is no display
  --serve             serve to a web browser instead of opening a window
  --port PORT         the port to serve on (default )" +
            std::to_string(app_config::kDefaultPort) + R"(; 0 lets the system choose)
  --bind ADDRESS      serve on ADDRESS instead of 127.0.0.1; on any address beyond
                      loopback, the browser needs the access token printed at start
  --token-file FILE   with --bind, take the access token from FILE (32 or more letters,
                      digits, '-', '.', '_' or '~') instead of a new one at each start;
                      it is then not printed
  --devtools          allow the web inspector in the window
  --elevate-bridge    start the sensor bridge through pkexec
  --verbose           log every message of the sensor bridge, not only those of the
                      first minute after it starts
  --help              show this help and exit
  --version           show the version and exit
)";
    return text;
}

}  // namespace calidra::core
