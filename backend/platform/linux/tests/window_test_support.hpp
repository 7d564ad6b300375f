#pragma once

// What the window's tests share: the settings the program opens its window with, and a
// child process per window start.
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/shell.hpp"

namespace calidra::platform::testing {

// An X server resets when its last client leaves and refuses connections meanwhile, which
// fails the next window start; a test that starts several holds the display open.
class DisplayHold {
  public:
    DisplayHold() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~DisplayHold() { xcb_disconnect(connection_); }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

  private:
    xcb_connection_t* connection_;
};

inline WindowSettings program_window_settings() {
    return {.title = "Calidra",
            .label = "main",
            .application_id = "org.calidra.Calidra",
            .window_class = "Calidra",
            .width = 1200,
            .height = 800,
            .developer_tools = false,
            .storage_folder = "calidra"};
}

// GTK and WebKit keep per-process state, and the environment is read when they start, so
// each window start is a child of the test: `body` runs there and its JSON comes back.
inline nlohmann::json json_from_child(const std::function<nlohmann::json()>& body) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {{"failure", "pipe"}};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        const auto text = body().dump();
        (void)!write(pipe_ends[1], text.data(), text.size());
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t size; (size = read(pipe_ends[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<std::size_t>(size));
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace calidra::platform::testing
