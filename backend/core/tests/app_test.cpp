// The program as a user starts it: command line, choice of shell, start-up order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The program started with pipes on its standard output and error.
class Program {
  public:
    explicit Program(std::vector<std::string> arguments, bool with_display = true) {
        arguments.insert(arguments.begin(), CALIDRA_EXECUTABLE);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        // The program's history and the window's storage go to a folder of the test's own,
        // not the user's.
        data_home_ = std::filesystem::temp_directory_path() /
                     ("calidra-app-test-" + std::to_string(getpid()) + "-" +
                      std::to_string(++started_programs_));
        std::vector<std::string> environment{"XDG_DATA_HOME=" + data_home_.string()};
        for (char** variable = environ; *variable; ++variable) {
            const std::string_view entry(*variable);
            const bool display =
                entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=");
            if ((with_display || !display) && !entry.starts_with("XDG_DATA_HOME="))
                environment.emplace_back(entry);
        }
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int out[2];
        int err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        EXPECT_EQ(
            posix_spawn(&pid_, CALIDRA_EXECUTABLE, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        stdout_ = out[0];
        stderr_ = err[0];
    }

    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(stdout_);
        close(stderr_);
        std::error_code ignored;
        std::filesystem::remove_all(data_home_, ignored);
    }

    // One line of standard output; empty when none comes in time.
    std::string read_line(std::chrono::milliseconds timeout = 20s) {
        std::string line;
        char c = 0;
        pollfd poll_fd{stdout_, POLLIN, 0};
        while (poll(&poll_fd, 1, static_cast<int>(timeout.count())) > 0 &&
               read(stdout_, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    struct Ending {
        int status;
        std::string out;
        std::string err;
    };

    // Waits for the program to end by itself.
    Ending finish() {
        Ending ending{-1, drain(stdout_), drain(stderr_)};
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return ending;
    }

  private:
    static std::string drain(int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t size; (size = read(fd, buffer, sizeof(buffer))) > 0;)
            text.append(buffer, static_cast<std::size_t>(size));
        return text;
    }

    pid_t pid_ = 0;
    std::filesystem::path data_home_;
    static inline int started_programs_ = 0;
    int stdout_ = -1;
    int stderr_ = -1;
};

TEST(Program, AnswersVersionAndHelpAndRefusesBadOptions) {
    const auto version = Program({"--version"}).finish();
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Calidra 0.1.1\n");

    const auto help = Program({"--help"}).finish();
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Calidra - Hardware Temperature Monitor"), std::string::npos);

    const auto refused = Program({"--serve", "--port", "99999"}).finish();
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("'--port' needs a whole number"), std::string::npos) << refused.err;
}

TEST(Program, WindowWithoutADisplayEndsWithAReason) {
    const auto ending = Program({"--window"}, /*with_display=*/false).finish();
    EXPECT_NE(ending.status, 0);
    EXPECT_NE(ending.err.find("[MAIN] Fatal: the shell could not start: no display"),
              std::string::npos)
        << ending.err;
}

// Headless, the browser shell starts and prints its address; the page's first events are
// the start-up announcements, in order, followed by data from the sensor thread.
TEST(Program, HeadlessItServesAndAnnouncesStartUpInOrder) {
    Program program({"--port", "0"}, /*with_display=*/false);
    const auto line = program.read_line();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match,
                                 std::regex(R"(Calidra is running at http://127\.0\.0\.1:(\d+)/)")))
        << "standard output: " << line;
    const int port = std::stoi(match[1]);

    std::vector<json> events;
    std::string buffer;
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20s);
    client.Get("/api/events", [&](const char* data, std::size_t size) {
        buffer.append(data, size);
        for (auto end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
            if (buffer.starts_with("data: "))
                events.push_back(json::parse(buffer.substr(6, end - 6)));
            buffer.erase(0, end + 2);
        }
        return events.size() < 4;
    });
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], json::parse(R"({"event":"backend-status","payload":"initializing"})"));
    EXPECT_EQ(events[1], json::parse(R"({"event":"backend-status","payload":"ready"})"));
    for (std::size_t i = 2; i < events.size(); ++i)
        EXPECT_NE(events[i]["event"], "backend-status");

    EXPECT_EQ(client.Post("/api/invoke/is_initialized", "{}", "application/json")->body, "true");
    const auto sensors =
        json::parse(client.Post("/api/invoke/get_sensors", "{}", "application/json")->body);
    EXPECT_FALSE(sensors.empty());
    EXPECT_EQ(client.Get("/")->status, 200);

    const auto taken = Program({"--serve", "--port", std::to_string(port)}).finish();
    EXPECT_EQ(taken.status, 1);
    EXPECT_NE(taken.err.find("127.0.0.1:" + std::to_string(port) + " is already in use"),
              std::string::npos)
        << taken.err;
}

}  // namespace
