/*
 * A bounded first-in-first-out queue of lines between the bridge reader thread and the supervisor.
 * Both ends share one state through shared_ptr. A single mutex guards the queue, its byte total,
 * both liveness flags and the counters. line_added wakes the receiver and room_made wakes a
 * waiting sender; dropping either end flips its flag and notifies the other side, so neither waits
 * on a peer that is gone.
 */
#include "bridge/line_channel.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace calidra::bridge {

namespace detail {
struct LineChannelState {
    explicit LineChannelState(LineChannelCapacity limit) : capacity(limit) {}

    // Only text bytes count, not wire bytes. With the 16 MiB default and 15 MiB queued, a 2 MiB
    // line waits, yet that same line enters an empty queue at once.
    bool full_for(const ReceivedLine& line) const {
        return !lines.empty() &&
               (queued_bytes + line.text.size() > capacity.bytes || lines.size() >= capacity.lines);
    }

    const LineChannelCapacity capacity;
    std::mutex mutex;
    std::condition_variable line_added;
    std::condition_variable room_made;
    std::deque<ReceivedLine> lines;
    std::size_t queued_bytes = 0;
    bool sender_alive = true;
    bool receiver_alive = true;
    LineChannelCounters counters;
};
}  // namespace detail

LineSender::LineSender(std::shared_ptr<detail::LineChannelState> state)
    : state_(std::move(state)) {}

// A moved-from sender has no state and does nothing.
LineSender::~LineSender() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->sender_alive = false;
    }
    state_->line_added.notify_all();
}

bool LineSender::send(ReceivedLine line) {
    {
        std::unique_lock lock(state_->mutex);
        // A send that must wait is counted once, however many wakeups it takes.
        if (state_->receiver_alive && state_->full_for(line)) {
            ++state_->counters.waits_for_room;
            state_->room_made.wait(
                lock, [&] { return !state_->receiver_alive || !state_->full_for(line); });
        }
        // Checked after the wait: a receiver closed meanwhile makes the send fail and drops the
        // line.
        if (!state_->receiver_alive) return false;
        state_->queued_bytes += line.text.size();
        state_->counters.peak_queued_bytes =
            std::max(state_->counters.peak_queued_bytes, state_->queued_bytes);
        state_->lines.push_back(std::move(line));
    }
    state_->line_added.notify_all();
    return true;
}

void LineSender::report_buffer(std::size_t capacity) {
    std::lock_guard lock(state_->mutex);
    state_->counters.peak_sender_buffer = std::max(state_->counters.peak_sender_buffer, capacity);
}

LineReceiver::LineReceiver(std::shared_ptr<detail::LineChannelState> state)
    : state_(std::move(state)) {}

// A moved-from receiver has no state, so there is nothing to close.
LineReceiver::~LineReceiver() {
    if (state_) close();
}

void LineReceiver::close() {
    {
        std::lock_guard lock(state_->mutex);
        state_->receiver_alive = false;
        // Dropping queued lines frees their memory at once, since nobody will take them.
        state_->lines.clear();
        state_->queued_bytes = 0;
    }
    state_->room_made.notify_all();
}

LineReceiver::Received LineReceiver::receive(std::chrono::milliseconds timeout) {
    Received received{Status::disconnected, {}};
    {
        std::unique_lock lock(state_->mutex);
        if (!state_->receiver_alive) return received;
        state_->line_added.wait_for(
            lock, timeout, [&] { return !state_->lines.empty() || !state_->sender_alive; });
        // Queued lines are delivered even after the sender is gone. An empty queue means timed_out
        // while the sender lives, and otherwise keeps the initial disconnected status.
        if (state_->lines.empty()) {
            if (state_->sender_alive) received.status = Status::timed_out;
            return received;
        }
        received.status = Status::line;
        received.line = std::move(state_->lines.front());
        state_->lines.pop_front();
        state_->queued_bytes -= received.line.text.size();
        received.drained = state_->lines.empty();
    }
    // Every take may free room, so a waiting sender rechecks.
    state_->room_made.notify_all();
    return received;
}

LineChannelCounters LineReceiver::counters() const {
    std::lock_guard lock(state_->mutex);
    return state_->counters;
}

std::pair<LineSender, LineReceiver> make_line_channel(LineChannelCapacity capacity) {
    auto state = std::make_shared<detail::LineChannelState>(capacity);
    return {LineSender(state), LineReceiver(state)};
}

}  // namespace calidra::bridge
