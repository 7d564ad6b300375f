#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/app_handle.hpp"

namespace calidra::core::testing {

struct RecordedEvent {
    std::string name;
    std::string payload;

    bool operator==(const RecordedEvent&) const = default;
};

// Keeps every emitted event in order; safe to read while another thread emits.
class RecordingAppHandle final : public AppHandle {
  public:
    void emit(std::string_view event, std::string payload_json) override {
        {
            std::lock_guard lock(mutex_);
            events_.push_back({std::string(event), std::move(payload_json)});
        }
        changed_.notify_all();
    }

    std::vector<RecordedEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& event : events())
            result.push_back(event.name);
        return result;
    }

    // Waits until `count` events have been emitted; false when the timeout passes first.
    bool wait_for_count(std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RecordedEvent> events_;
};

}  // namespace calidra::core::testing
