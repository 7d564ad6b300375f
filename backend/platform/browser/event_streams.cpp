/*
 * Implements the fan-out: publish pushes one shared copy of each event onto every live stream's
 * queue, and each reader's next waits on its stream's condition variable. All streams share one
 * State, whose single mutex guards the stream list, each queue and each ended flag; streams hold
 * that State by shared_ptr, so it stays alive while any reader remains.
 */
#include "platform/browser/event_streams.hpp"

#include <algorithm>

namespace calidra::platform {

struct EventStreams::State {
    explicit State(Limits limits) : limits(limits), backlog(limits.queue_capacity) {}

    const Limits limits;
    std::mutex mutex;
    std::vector<Stream*> streams;
    HeldEvents<SharedEvent> backlog;
    bool any_stream_opened = false;
    bool closed = false;
};

EventStreams::EventStreams(Limits limits) : state_(std::make_shared<State>(limits)) {}

std::shared_ptr<EventStreams::Stream> EventStreams::open() {
    std::lock_guard lock(state_->mutex);
    if (state_->closed || state_->streams.size() >= state_->limits.max_streams) return nullptr;
    std::shared_ptr<Stream> stream(new Stream(state_));
    if (!state_->any_stream_opened) {
        state_->any_stream_opened = true;
        // Only the first stream ever opened receives the backlog; later ones start empty, since
        // publish queues on streams directly from then on.
        stream->queue_ = state_->backlog.release();
    }
    state_->streams.push_back(stream.get());
    return stream;
}

void EventStreams::publish(std::string event) {
    const auto shared = std::make_shared<const std::string>(std::move(event));
    std::lock_guard lock(state_->mutex);
    if (!state_->any_stream_opened) {
        state_->backlog.hold(shared);
        return;
    }
    const auto capacity = state_->limits.queue_capacity;
    for (auto* stream : state_->streams) {
        if (stream->ended_) continue;
        // A full queue ends the stream instead of dropping events, so the reader never sees a gap;
        // its next call returns nothing.
        if (stream->queue_.size() >= capacity) {
            stream->ended_ = true;
            stream->queue_.clear();
        } else {
            stream->queue_.push_back(shared);
        }
        stream->changed_.notify_one();
    }
}

void EventStreams::close() {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    for (auto* stream : state_->streams) {
        stream->ended_ = true;
        stream->changed_.notify_one();
    }
}

std::size_t EventStreams::open_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->streams.size();
}

EventStreams::Stream::Stream(std::shared_ptr<State> state) : state_(std::move(state)) {}

EventStreams::Stream::~Stream() {
    std::lock_guard lock(state_->mutex);
    // Removing itself under the lock keeps publish and close from touching a destroyed stream.
    std::erase(state_->streams, this);
}

std::optional<std::vector<SharedEvent>> EventStreams::Stream::next(
    std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    changed_.wait_for(lock, timeout, [&] { return ended_ || !queue_.empty(); });
    if (ended_) return std::nullopt;
    std::vector<SharedEvent> events(std::make_move_iterator(queue_.begin()),
                                    std::make_move_iterator(queue_.end()));
    queue_.clear();
    return events;
}

}  // namespace calidra::platform
