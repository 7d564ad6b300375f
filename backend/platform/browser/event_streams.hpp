#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser/held_events.hpp"

namespace calidra::platform {

using SharedEvent = std::shared_ptr<const std::string>;

// Fans each published event out to every open event stream. Each stream has a queue of
// bounded length: a stream that falls that far behind is dropped, so a stalled client can
// neither hold back the publisher nor make the queue grow. Events published before the
// first stream ever opened are kept (as many as one queue holds) and handed to it.
class EventStreams {
  public:
    struct Limits {
        std::size_t max_streams = 8;
        std::size_t queue_capacity = kHeldEventLimit;
    };

    class Stream;

    explicit EventStreams(Limits limits);

    // A new stream, or null when `max_streams` are open or the streams are closed.
    std::shared_ptr<Stream> open();

    // Only takes the lock that guards the queues; never waits for a reader.
    void publish(std::string event);

    // Ends every stream and refuses new ones.
    void close();

    // The streams open now, those already ended but not yet released by their reader
    // included.
    std::size_t open_count() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

class EventStreams::Stream {
  public:
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Waits up to `timeout` for events and takes all that are queued, in order (none when
    // the wait ran out). Nothing when the stream was dropped or the streams were closed.
    std::optional<std::vector<SharedEvent>> next(std::chrono::milliseconds timeout);

  private:
    friend class EventStreams;
    explicit Stream(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::deque<SharedEvent> queue_;
    std::condition_variable changed_;
    bool ended_ = false;
};

}  // namespace calidra::platform
