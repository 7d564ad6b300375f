#include "bridge/line_channel.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace calidra::bridge {

namespace detail {
struct LineChannelState {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> lines;
    bool sender_alive = true;
    bool receiver_alive = true;
};
}  // namespace detail

LineSender::LineSender(std::shared_ptr<detail::LineChannelState> state)
    : state_(std::move(state)) {}

LineSender::~LineSender() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->sender_alive = false;
    }
    state_->changed.notify_all();
}

bool LineSender::send(std::string line) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_alive) return false;
        state_->lines.push_back(std::move(line));
    }
    state_->changed.notify_all();
    return true;
}

LineReceiver::LineReceiver(std::shared_ptr<detail::LineChannelState> state)
    : state_(std::move(state)) {}

LineReceiver::~LineReceiver() {
    if (state_) close();
}

void LineReceiver::close() {
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    state_->lines.clear();
}

LineReceiver::Received LineReceiver::receive(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    if (!state_->receiver_alive) return {Status::disconnected, {}};
    state_->changed.wait_for(lock, timeout,
                             [&] { return !state_->lines.empty() || !state_->sender_alive; });
    if (!state_->lines.empty()) {
        Received received{Status::line, std::move(state_->lines.front())};
        state_->lines.pop_front();
        return received;
    }
    return {state_->sender_alive ? Status::timed_out : Status::disconnected, {}};
}

std::pair<LineSender, LineReceiver> make_line_channel() {
    auto state = std::make_shared<detail::LineChannelState>();
    return {LineSender(state), LineReceiver(state)};
}

}  // namespace calidra::bridge
