#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace calidra::bridge {

namespace detail {
struct LineChannelState;
}

// The sending end of an unbounded first-in-first-out channel of text lines. Either end may
// be dropped first; each end keeps the shared state alive, so neither ever touches freed
// memory.
class LineSender {
  public:
    explicit LineSender(std::shared_ptr<detail::LineChannelState> state);
    LineSender(LineSender&&) noexcept = default;
    LineSender& operator=(LineSender&&) = delete;
    ~LineSender();

    // False when the receiving end is gone; the line is then dropped.
    bool send(std::string line);

  private:
    std::shared_ptr<detail::LineChannelState> state_;
};

class LineReceiver {
  public:
    enum class Status { line, timed_out, disconnected };
    struct Received {
        Status status;
        std::string line;
    };

    explicit LineReceiver(std::shared_ptr<detail::LineChannelState> state);
    LineReceiver(LineReceiver&&) noexcept = default;
    LineReceiver& operator=(LineReceiver&&) = delete;
    ~LineReceiver();

    // The next line; `disconnected` once the sender is gone and every line it sent has been
    // taken, at once and at every later call.
    Received receive(std::chrono::milliseconds timeout);

    // Gives up the receiving end: queued lines are dropped and later sends fail.
    void close();

  private:
    std::shared_ptr<detail::LineChannelState> state_;
};

std::pair<LineSender, LineReceiver> make_line_channel();

}  // namespace calidra::bridge
