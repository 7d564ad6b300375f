/*
 * Starts the program. It parses the command line, then builds the sensor cache, the optional
 * history store and the shell settings. It starts the shell with a command handler, starts the
 * sensor supervisor, and then hands the thread to the shell's loop. The command handler, the
 * window and the metrics callback each hold the shared cache. The handler reaches the shell and
 * the supervisor starter through shared slots that are filled after the shell exists. When the
 * shell's loop returns, the process ends with _Exit, so the still-running sensor thread never sees
 * destroyed objects.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "common/clock.hpp"
#include "core/access_token_file.hpp"
#include "core/alert_log_export.hpp"
#include "core/app_config.hpp"
#include "core/commands.hpp"
#include "core/hottest_temperature.hpp"
#include "core/options.hpp"
#include "core/page_error_log.hpp"
#include "core/retry_command.hpp"
#include "core/setup_hook.hpp"
#include "core/supervisor.hpp"
#include "history/history_commands.hpp"
#include "history/history_store.hpp"
#include "metrics/exposition_format.hpp"
#include "model/sensor_cache.hpp"
#include "platform/descriptor_limit.hpp"
#include "platform/launch_on_startup.hpp"
#include "platform/paths.hpp"
#include "platform/shell.hpp"

namespace {

using namespace calidra;

[[noreturn]] void fail(const std::string& reason) {
    base::log_line("[MAIN] Fatal: " + reason);
    std::exit(EXIT_FAILURE);
}

// The sensor thread keeps running and emitting to the shell until the very end, so the
// process ends here, without running the destructors of objects that thread still uses.
[[noreturn]] void end_process() {
    // _Exit does not flush stdio buffers, so they are flushed here first.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

// The history of every published batch, in the user's data directory; nothing when the
// system names no such directory.
std::shared_ptr<history::HistoryStore> start_history(const model::SensorCacheHandle& cache) {
    const auto data = platform::user_data_directory();
    if (!data) {
        base::log_line("[HISTORY] No user data directory is known; no history is recorded");
        return nullptr;
    }
    history::HistorySettings settings;
    settings.file = *data / core::app_config::kStorageFolder / core::app_config::kHistoryFile;
    // The store's sensor-list callback holds the cache only weakly and yields an empty list once
    // the cache is gone.
    const std::weak_ptr<model::LockedSensorCache> weak_cache = cache;
    auto store = std::make_shared<history::HistoryStore>(std::move(settings), [weak_cache] {
        const auto locked = weak_cache.lock();
        return locked ? locked->with_lock([](model::SensorCache& state) { return state.sensors; })
                      : std::vector<model::SensorInfo>();
    });
    cache->set_recorder(store);
    return store;
}

// The query commands over the cache, the retry, the history, then the desktop preferences.
// The shell that the tray preference goes to is built with these commands, so it is handed
// over once it exists; so is the way to start the supervisor again.
platform::CommandHandler make_commands(model::SensorCacheHandle cache,
                                       std::shared_ptr<history::HistoryStore> history,
                                       std::shared_ptr<std::atomic<platform::Shell*>> shell,
                                       std::shared_ptr<core::PageErrorLog> page_errors,
                                       std::shared_ptr<std::function<void()>> start_supervisor) {
    // Made once, when the handler is built, and shared by every call through the capture.
    std::shared_ptr<platform::LaunchOnStartup> launch_on_startup =
        platform::launch_on_startup(core::startup_identity());
    return [cache = std::move(cache), history = std::move(history), shell = std::move(shell),
            launch_on_startup, page_errors, start_supervisor = std::move(start_supervisor)](
               std::string_view command,
               std::string_view args_json) -> std::optional<platform::CommandReply> {
        // The first dispatcher that knows the name answers and the rest are skipped; a name none
        // of them knows falls through to the desktop dispatcher, whose empty result is returned.
        if (auto answer = core::commandDispatcher(command, cache)) return std::move(*answer);
        if (auto answer = core::dispatch_retry_command(command, cache, *start_supervisor))
            return answer;
        const auto choose_save_path = [&shell](std::string_view name) {
            // Null until run stores the shell after start_shell returns; a save request before
            // then gets an empty SaveChoice.
            auto* target = shell->load();
            return target ? target->choose_save_path(name) : platform::SaveChoice{};
        };
        // Without a history store, the history commands are not answered here and fall through to
        // the later dispatchers.
        if (history) {
            if (auto answer = history::dispatch_history_command(command, args_json, *history,
                                                                choose_save_path))
                return answer;
        }
        if (auto answer = core::dispatch_alert_log_export(command, args_json, choose_save_path))
            return answer;
        if (auto answer = core::dispatch_page_error_report(command, args_json, *page_errors))
            return answer;
        // Rebuilt on each call; it only borrows the shell slot and the startup object for this one
        // dispatch.
        const core::DesktopPreferences desktop{
            .launch_on_startup = *launch_on_startup,
            .set_close_to_tray =
                [&shell](bool enabled) {
                    if (auto* target = shell->load()) target->set_close_to_tray(enabled);
                },
        };
        return core::dispatch_desktop_command(command, args_json, desktop);
    };
}

void run(const core::AppOptions& options) {
    platform::raise_descriptor_limit();
    const auto cache = model::make_sensor_cache();
    auto history = start_history(cache);
    auto settings = core::shell_settings(options);
    // A token file that cannot be read ends the program before the shell starts.
    if (!options.token_file.empty()) {
        auto token = core::read_access_token_file(options.token_file);
        if (const auto* error = std::get_if<core::AccessTokenError>(&token)) fail(error->reason);
        settings.browser.access_token = std::get<std::string>(std::move(token));
    }
    // The window asks for this at its own times; the cache is locked only for the scan over the
    // newest batch.
    settings.window.hottest_temperature = [cache] {
        return cache->with_lock(
            [](const model::SensorCache& state) { return core::hottest_temperature(state); });
    };
    // Copied under the lock like a command's answer, formatted after it is released.
    settings.browser.metrics = [cache] {
        return metrics::format_exposition(
            metrics::take_metrics_snapshot(*cache, common::unix_millis_now()),
            {.version = core::app_config::kVersion});
    };
    const auto page_errors = std::make_shared<core::PageErrorLog>();
    // Failures that the window reports from the page go to the same log as the page's own
    // report_page_error calls.
    settings.window.page_fault = [page_errors](std::string_view fault) {
        page_errors->report(fault);
    };
    // Filled once start_shell succeeds; the handler is built before the shell exists, so it reads
    // the shell through this slot.
    const auto shell_for_commands = std::make_shared<std::atomic<platform::Shell*>>(nullptr);
    const auto start_supervisor = std::make_shared<std::function<void()>>();
    auto started =
        platform::start_shell(settings, make_commands(cache, std::move(history), shell_for_commands,
                                                      page_errors, start_supervisor));
    if (!started.shell) {
        fail("the shell could not start: " + started.error +
             (options.shell == platform::ShellKind::window ? ""
                                                           : " (see --port and --bind in --help)"));
    }
    const std::shared_ptr<platform::Shell> shell = std::move(started.shell);
    shell_for_commands->store(shell.get());
    if (const auto address = shell->page_address())
        std::cout << core::app_config::kProductName << " is running at " << *address << std::endl;
    // The shell itself is the application handle that the supervisor emits to.
    const std::shared_ptr<core::AppHandle> app = shell;
    const core::SensorThreadBody supervisor =
        [elevate = options.elevate_bridge, verbose = options.verbose](
            std::shared_ptr<core::AppHandle> app_handle, model::SensorCacheHandle sensor_cache) {
            core::run_supervisor(*app_handle, std::move(sensor_cache), elevate, verbose);
        };
    // Set before the first supervisor starts: a retry is refused until a supervisor has
    // stopped and said so under the cache lock, so the command never sees it unset.
    *start_supervisor = [app, cache, supervisor] {
        core::start_sensor_thread(app, cache, supervisor);
    };
    core::setupHook(app, cache, supervisor);
    // Blocks in the shell's loop; run returns only when that loop ends.
    shell->run();
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is left out, as parse_command_line expects.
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
            // 2 marks a usage error, unlike the EXIT_FAILURE of fail for a failed run.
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
