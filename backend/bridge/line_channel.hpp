#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace calidra::bridge {

namespace detail {
struct LineChannelState;
}

// One line as the reader cut it from the stream.
struct ReceivedLine {
    // Line ending removed, invalid UTF-8 replaced; empty for an overlong line.
    std::string text;
    // What the line took on the wire, line feed included.
    std::size_t wire_bytes = 0;
    // Longer than the reader's line cap: discarded as it streamed in, never held whole.
    bool overlong = false;
};

// How much the channel holds before a send waits for room. A line is always taken into an
// empty channel, so no line is ever too large to pass.
struct LineChannelCapacity {
    std::size_t bytes = 16 * 1024 * 1024;
    std::size_t lines = 4096;
};

// What the channel has gone through, for checking the memory it held.
struct LineChannelCounters {
    // Sends that found the channel full and waited for the receiver to make room.
    std::uint64_t waits_for_room = 0;
    // The most line bytes it held at once.
    std::size_t peak_queued_bytes = 0;
    // The largest buffer the sender reported for cutting a line.
    std::size_t peak_sender_buffer = 0;
};

// The sending end of a bounded first-in-first-out channel of lines. Either end may be
// dropped first; each end keeps the shared state alive, so neither ever touches freed
// memory.
class LineSender {
  public:
    explicit LineSender(std::shared_ptr<detail::LineChannelState> state);
    LineSender(LineSender&&) noexcept = default;
    LineSender& operator=(LineSender&&) = delete;
    ~LineSender();

    // Waits while the channel is full: a reader stuck here stops reading its socket, so
    // TCP makes a faster bridge wait in turn and nothing is dropped. False when the
    // receiving end is gone; the line is then dropped.
    bool send(ReceivedLine line);

    // The capacity of the buffer the sender cuts lines in, for the counters.
    void report_buffer(std::size_t capacity);

  private:
    std::shared_ptr<detail::LineChannelState> state_;
};

class LineReceiver {
  public:
    enum class Status { line, timed_out, disconnected };
    struct Received {
        Status status;
        ReceivedLine line;
        // This line emptied the channel: a backlog, if there was one, is gone.
        bool drained = false;
    };

    explicit LineReceiver(std::shared_ptr<detail::LineChannelState> state);
    LineReceiver(LineReceiver&&) noexcept = default;
    LineReceiver& operator=(LineReceiver&&) = delete;
    ~LineReceiver();

    // The next line; `disconnected` once the sender is gone and every line it sent has been
    // taken, at once and at every later call.
    Received receive(std::chrono::milliseconds timeout);

    // Gives up the receiving end: queued lines are dropped and sends, waiting or later,
    // fail.
    void close();

    LineChannelCounters counters() const;

  private:
    std::shared_ptr<detail::LineChannelState> state_;
};

std::pair<LineSender, LineReceiver> make_line_channel(LineChannelCapacity capacity = {});

}  // namespace calidra::bridge
