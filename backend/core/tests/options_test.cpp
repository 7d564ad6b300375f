#include "core/options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace calidra::core {
namespace {

using platform::ShellKind;
using Action = CommandLine::Action;

CommandLine parse(std::vector<std::string_view> arguments) {
    return parse_command_line(arguments);
}

TEST(CommandLine, NoArgumentsRunWithTheDefaults) {
    const auto line = parse({});
    EXPECT_EQ(line.action, Action::run);
    EXPECT_EQ(line.options.shell, ShellKind::automatic);
    EXPECT_EQ(line.options.bind_address, "127.0.0.1");
    EXPECT_EQ(line.options.port, app_config::kDefaultPort);
    EXPECT_FALSE(line.options.developer_tools);
    EXPECT_FALSE(line.options.elevate_bridge);
    EXPECT_FALSE(line.options.verbose);
}

TEST(CommandLine, EveryOptionLandsInTheOptions) {
    const auto line =
        parse({"--serve", "--port", "8080", "--bind=0.0.0.0", "--devtools", "--elevate-bridge",
               "--verbose", "--token-file", "/run/credentials/calidra.service/access-token"});
    ASSERT_EQ(line.action, Action::run) << line.error;
    EXPECT_EQ(line.options.shell, ShellKind::browser);
    EXPECT_EQ(line.options.port, 8080);
    EXPECT_EQ(line.options.bind_address, "0.0.0.0");
    EXPECT_TRUE(line.options.developer_tools);
    EXPECT_TRUE(line.options.elevate_bridge);
    EXPECT_TRUE(line.options.verbose);
    EXPECT_EQ(line.options.token_file, "/run/credentials/calidra.service/access-token");

    EXPECT_EQ(parse({"--window"}).options.shell, ShellKind::window);
    EXPECT_EQ(parse({"--port=0"}).options.port, 0);
    EXPECT_EQ(parse({"--port", "65535"}).options.port, 65535);
}

TEST(CommandLine, HelpAndVersionWinOverRunning) {
    EXPECT_EQ(parse({"--version"}).action, Action::show_version);
    EXPECT_EQ(parse({"--serve", "--help"}).action, Action::show_help);
    EXPECT_EQ(parse({"--version", "--help"}).action, Action::show_help);
    EXPECT_NE(help_text().find("--elevate-bridge    start the sensor bridge through pkexec"),
              std::string::npos);
}

TEST(CommandLine, RefusesWhatItCannotUseWithAReason) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* error;
    };
    for (const auto& [arguments, error] : std::vector<Case>{
             {{"--port"}, "option '--port' needs a value"},
             {{"--port", "http"}, "'--port' needs a whole number from 0 to 65535, not 'http'"},
             {{"--port", "65536"}, "'--port' needs a whole number from 0 to 65535, not '65536'"},
             {{"--port", "-1"}, "'--port' needs a whole number from 0 to 65535, not '-1'"},
             {{"--port="}, "'--port' needs a whole number from 0 to 65535, not ''"},
             {{"--bind="}, "'--bind' needs an address"},
             {{"--token-file="}, "'--token-file' needs a file"},
             {{"--window", "--serve"}, "'--window' and '--serve' cannot be used together"},
             {{"--serve=yes"}, "option '--serve' takes no value"},
             {{"--fullscreen"}, "unknown option '--fullscreen'"},
             {{"-h"}, "unknown option '-h'"},
             {{"cpu"}, "unexpected argument 'cpu'"},
         }) {
        const auto line = parse(arguments);
        EXPECT_EQ(line.action, Action::refuse) << error;
        EXPECT_EQ(line.error, error);
    }
}

}  // namespace
}  // namespace calidra::core
