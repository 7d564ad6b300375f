#include "platform/browser/event_streams.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace calidra::platform {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> texts(const std::optional<std::vector<SharedEvent>>& events) {
    std::vector<std::string> result;
    for (const auto& event : events.value())
        result.push_back(*event);
    return result;
}

TEST(EventStreams, TheFirstStreamGetsTheNewestEventsPublishedBeforeIt) {
    EventStreams streams({.max_streams = 4, .queue_capacity = 3});
    for (const char* event : {"1", "2", "3", "4", "5"})
        streams.publish(event);
    const auto first = streams.open();
    const auto second = streams.open();
    EXPECT_EQ(texts(first->next(0ms)), (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(texts(second->next(0ms)), std::vector<std::string>{});

    streams.publish("6");
    EXPECT_EQ(texts(first->next(0ms)), std::vector<std::string>{"6"});
    EXPECT_EQ(texts(second->next(0ms)), std::vector<std::string>{"6"});
}

TEST(EventStreams, AStreamThatFallsBehindIsDroppedAndFreesItsPlace) {
    EventStreams streams({.max_streams = 2, .queue_capacity = 2});
    auto slow = streams.open();
    const auto keeping_up = streams.open();
    EXPECT_EQ(streams.open(), nullptr);

    for (const char* event : {"1", "2", "3"}) {
        streams.publish(event);
        EXPECT_EQ(texts(keeping_up->next(0ms)), std::vector<std::string>{event});
    }
    EXPECT_EQ(slow->next(0ms), std::nullopt);
    streams.publish("4");
    EXPECT_EQ(slow->next(0ms), std::nullopt);

    slow.reset();
    EXPECT_NE(streams.open(), nullptr);
}

TEST(EventStreams, CloseEndsWaitingStreamsAndRefusesNewOnes) {
    EventStreams streams({.max_streams = 2, .queue_capacity = 2});
    const auto stream = streams.open();
    std::optional<std::vector<SharedEvent>> result{std::vector<SharedEvent>{}};
    std::thread reader([&] { result = stream->next(60s); });
    streams.close();
    reader.join();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(streams.open(), nullptr);
}

}  // namespace
}  // namespace calidra::platform
