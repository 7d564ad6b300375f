#pragma once

#include <cstddef>
#include <deque>
#include <utility>

namespace calidra::platform {

// How many events a shell holds for a page that cannot receive them yet.
constexpr std::size_t kHeldEventLimit = 256;

// Events emitted before the page can receive them, kept in order until it can. Only the
// newest `limit` stay: a page that never comes (one that failed to load) must not make
// them grow without end.
template <typename Event>
class HeldEvents {
  public:
    explicit HeldEvents(std::size_t limit = kHeldEventLimit) : limit_(limit) {}

    void hold(Event event) {
        if (events_.size() == limit_) events_.pop_front();
        events_.push_back(std::move(event));
    }

    // Every held event, oldest first; none are held afterwards.
    std::deque<Event> release() { return std::exchange(events_, {}); }

  private:
    std::size_t limit_;
    std::deque<Event> events_;
};

}  // namespace calidra::platform
