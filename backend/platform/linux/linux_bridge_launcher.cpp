#include "platform/linux/linux_bridge_launcher.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/linux/connection_owner.hpp"
#include "platform/linux/proc_processes.hpp"

extern char** environ;

namespace calidra::platform {
namespace {

using namespace std::chrono_literals;

// The kernel keeps this many characters of a process's name.
constexpr std::size_t kCommandNameLength = 15;
constexpr auto kElevationPollInterval = 50ms;

// Reaps one child on a thread of its own, so an ended bridge never lingers as a zombie,
// and tells whoever asks whether it has ended.
class ChildExitWatch {
  public:
    // Throws std::system_error when no thread can be started.
    static std::shared_ptr<ChildExitWatch> start(pid_t pid) {
        auto watch = std::make_shared<ChildExitWatch>();
        std::thread([pid, watch] { watch->reap(pid); }).detach();
        return watch;
    }

    // The child's wait status once it has ended; nothing if it still runs after `timeout`.
    std::optional<int> wait_for(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        ended_.wait_for(lock, timeout, [&] { return status_.has_value(); });
        return status_;
    }

  private:
    void reap(pid_t pid) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        {
            std::lock_guard lock(mutex_);
            status_ = status;
        }
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<int> status_;
};

long exit_code_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return wait_status;
}

class LinuxLaunchedProcess final : public LaunchedProcess {
  public:
    LinuxLaunchedProcess(pid_t pid, bool elevated, std::filesystem::path procfs_root)
        : pid_(pid), elevated_(elevated), procfs_root_(std::move(procfs_root)) {}

    bool owns_peer_of(const TcpStream& connection) const override {
        return linux_proc::peer_held_by_process_tree(procfs_root_, connection,
                                                     static_cast<std::uint32_t>(pid_), elevated_);
    }

  private:
    pid_t pid_;
    bool elevated_;
    std::filesystem::path procfs_root_;
};

std::vector<std::string> split_parameters(const std::string& parameters) {
    std::vector<std::string> words;
    std::istringstream stream(parameters);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Starts the program in a new session with standard input from /dev/null and nothing of
// ours open beyond standard output and error. Returns 0 with `pid` set, or the error of
// a failed start, as posix_spawn does.
int spawn_detached(const std::vector<std::string>& arguments, pid_t& pid) {
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    // Ignored signals stay ignored across exec; the bridge must start with the defaults.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

class LinuxBridgeLauncher final : public BridgeLauncher {
  public:
    explicit LinuxBridgeLauncher(LinuxLaunchSettings settings) : settings_(std::move(settings)) {}

    bool elevates() const override { return settings_.elevate; }

    LaunchResult launch(const std::string& file, const std::string& parameters) override {
        std::vector<std::string> arguments;
        if (settings_.elevate) {
            arguments.push_back(settings_.elevation_helper.string());
            // The helper looks a relative name up on PATH; the bridge is the file we found.
            arguments.push_back(std::filesystem::absolute(file).string());
        } else {
            arguments.push_back(file);
        }
        for (auto& word : split_parameters(parameters))
            arguments.push_back(std::move(word));

        pid_t pid = 0;
        if (const int error = spawn_detached(arguments, pid); error != 0) return {nullptr, error};

        std::shared_ptr<ChildExitWatch> watch;
        try {
            watch = ChildExitWatch::start(pid);
        } catch (const std::system_error& error) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return {nullptr, error.code().value()};
        }
        if (settings_.elevate) {
            if (const auto refused = wait_for_elevation(pid, *watch)) return {nullptr, *refused};
        }
        return {
            std::make_unique<LinuxLaunchedProcess>(pid, settings_.elevate, settings_.procfs_root),
            0};
    }

  private:
    // The helper asks the user and then execs the bridge in its own process, so a changed
    // process name means the rights were granted; the helper ending first means they were
    // not (it exits 126 when the prompt is dismissed, 127 when authorization fails). Like
    // the elevation prompt on Windows, this waits as long as the user takes.
    std::optional<long> wait_for_elevation(pid_t pid, ChildExitWatch& watch) const {
        const std::string helper_name =
            settings_.elevation_helper.filename().string().substr(0, kCommandNameLength);
        while (true) {
            const auto name =
                linux_proc::command_name(settings_.procfs_root, static_cast<std::uint32_t>(pid));
            if (name && *name != helper_name) return std::nullopt;
            if (const auto status = watch.wait_for(kElevationPollInterval)) {
                return exit_code_of(*status);
            }
        }
    }

    LinuxLaunchSettings settings_;
};

}  // namespace

std::unique_ptr<BridgeLauncher> make_linux_bridge_launcher(LinuxLaunchSettings settings) {
    return std::make_unique<LinuxBridgeLauncher>(std::move(settings));
}

std::unique_ptr<BridgeLauncher> make_bridge_launcher(bool elevate) {
    return make_linux_bridge_launcher({.elevate = elevate});
}

bool elevation_requested_by_environment() {
    const char* value = std::getenv("CALIDRA_ELEVATE_BRIDGE");
    return value != nullptr && std::string_view(value) == "1";
}

const LaunchTerms& launch_terms(bool elevate) {
    static const LaunchTerms elevated{
        .launching = "[BRIDGE] Launching as root via pkexec (polkit prompt): ",
        .failed_before_code = "[BRIDGE] pkexec failed with code ",
        .failed_after_code = " (polkit authentication refused or error)",
        .accepted = "[BRIDGE] pkexec accepted (polkit authentication granted)",
        .no_connection_cause = "(polkit authentication granted but bridge failed to start?)",
        .refused_at_start =
            "Root permission denied. The polkit authentication prompt (pkexec) was cancelled. "
            "Hardware temperature sensors require root privileges. Please restart Calidra and "
            "authenticate in the polkit prompt.",
        .refused_on_restart = "Root permission denied on restart.",
        .refused_on_restart_log =
            "[MAIN] polkit authentication denied on bridge restart. Entering fallback.",
    };
    static const LaunchTerms plain{
        .launching = "[BRIDGE] Launching: ",
        .failed_before_code = "[BRIDGE] Launch failed with code ",
        .failed_after_code = " (the bridge could not be started)",
        .accepted = "[BRIDGE] Bridge process started",
        .no_connection_cause = "(bridge started but failed to connect?)",
        .refused_at_start =
            "The sensor bridge could not be started. Hardware temperature "
            "sensors are unavailable; check that the bridge file is executable.",
        .refused_on_restart = "The sensor bridge could not be started on restart.",
        .refused_on_restart_log =
            "[MAIN] Bridge could not be started on restart. Entering "
            "fallback.",
    };
    return elevate ? elevated : plain;
}

}  // namespace calidra::platform
