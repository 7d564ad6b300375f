#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sources/sensor_source.hpp"

namespace calidra::sensor_bridge {

// The bridge's end of the loopback TCP connection that the monitor listens for.
class MonitorConnection {
  public:
    // Connects to 127.0.0.1:`port`; nothing, with the reason in `error`, when that fails.
    static std::optional<MonitorConnection> connect(std::uint16_t port, std::string& error);

    MonitorConnection(MonitorConnection&& other) noexcept;
    MonitorConnection& operator=(MonitorConnection&&) = delete;
    MonitorConnection(const MonitorConnection&) = delete;
    MonitorConnection& operator=(const MonitorConnection&) = delete;
    ~MonitorConnection();

    // Sends all of `text`; false once the connection is gone.
    bool send(std::string_view text);

    enum class Event { deadline_reached, quit_received, closed };

    // Waits until `deadline` for the monitor to send its "quit" line or to close. Any other
    // line from it is ignored.
    Event wait_until(SteadyTime deadline);

  private:
    explicit MonitorConnection(int fd) : fd_(fd) {}
    // Takes the complete lines out of `pending_input_`; true when one of them is "quit".
    bool take_quit_line();

    int fd_ = -1;
    std::string pending_input_;
};

}  // namespace calidra::sensor_bridge
