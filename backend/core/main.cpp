#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/app_config.hpp"
#include "core/commands.hpp"
#include "core/log.hpp"
#include "core/options.hpp"
#include "core/setup_hook.hpp"
#include "core/shell_app_handle.hpp"
#include "core/supervisor.hpp"
#include "model/sensor_cache.hpp"
#include "platform/shell.hpp"

namespace {

using namespace calidra;

[[noreturn]] void fail(const std::string& reason) {
    core::log_line("[MAIN] Fatal: " + reason);
    std::exit(EXIT_FAILURE);
}

// The sensor thread keeps running and emitting to the shell until the very end, so the
// process ends here, without running the destructors of objects that thread still uses.
[[noreturn]] void end_process() {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

void run(const core::AppOptions& options) {
    const auto cache = model::make_sensor_cache();
    auto started =
        platform::start_shell(core::shell_settings(options),
                              [cache](std::string_view command, std::string_view /*args_json*/) {
                                  return core::commandDispatcher(command, cache);
                              });
    if (!started.shell) {
        fail("the shell could not start: " + started.error +
             (options.shell == platform::ShellKind::window ? ""
                                                           : " (see --port and --bind in --help)"));
    }
    const std::shared_ptr<platform::Shell> shell = std::move(started.shell);
    if (const auto address = shell->page_address())
        std::cout << core::app_config::kProductName << " is running at " << *address << std::endl;
    core::setupHook(std::make_shared<core::ShellAppHandle>(shell), cache,
                    [elevate = options.elevate_bridge](std::shared_ptr<core::AppHandle> app,
                                                       model::SensorCacheHandle sensor_cache) {
                        core::run_supervisor(*app, std::move(sensor_cache), elevate);
                    });
    shell->run();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto command_line = core::parse_command_line(arguments);
    switch (command_line.action) {
        case core::CommandLine::Action::show_help:
            std::cout << core::help_text();
            return EXIT_SUCCESS;
        case core::CommandLine::Action::show_version:
            std::cout << core::app_config::kProductName << ' ' << core::app_config::kVersion
                      << '\n';
            return EXIT_SUCCESS;
        case core::CommandLine::Action::refuse:
            std::cerr << "calidra: " << command_line.error << "\nTry 'calidra --help'.\n";
            return 2;
        case core::CommandLine::Action::run:
            break;
    }
    try {
        run(command_line.options);
    } catch (const std::exception& error) {
        fail(error.what());
    }
    end_process();
}
