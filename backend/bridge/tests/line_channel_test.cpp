/*
 * Tests of the bounded channel from make_line_channel, a sender and receiver pair that passes
 * lines in order, tells each end when the other has gone, and holds a sender back while the
 * channel is full. Each test reads the status of a receive with a timeout. The last test also
 * reads the receiver's counters once a held send has ended.
 */
#include "bridge/line_channel.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace calidra::bridge {
namespace {

using namespace std::chrono_literals;
using Status = LineReceiver::Status;

TEST(LineChannel, DeliversInOrderThenReportsTheLostSenderEveryTime) {
    auto [sender, receiver] = make_line_channel();
    // An empty channel whose sender still exists times out rather than reporting disconnected.
    EXPECT_EQ(receiver.receive(1ms).status, Status::timed_out);
    {
        // Moving the sender into this scope drops the sending end at its close, while the three
        // queued lines stay deliverable.
        LineSender owner = std::move(sender);
        EXPECT_TRUE(owner.send({"one"}));
        EXPECT_TRUE(owner.send({""}));
        EXPECT_TRUE(owner.send({"three"}));
    }
    // The empty line arrives as an ordinary line and does not signal the end.
    for (const char* expected : {"one", "", "three"}) {
        const auto received = receiver.receive(1s);
        EXPECT_EQ(received.status, Status::line);
        EXPECT_EQ(received.line.text, expected);
    }
    // Once the queue is drained, every further receive reports the lost sender again.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(receiver.receive(1s).status, Status::disconnected);
}

TEST(LineChannel, SendingFailsOnceTheReceiverIsGone) {
    auto [sender, receiver] = make_line_channel();
    EXPECT_TRUE(sender.send({"queued"}));
    // Closing the receiver drops the line already queued: the next receive reports disconnected at
    // once.
    receiver.close();
    EXPECT_FALSE(sender.send({"dropped"}));
    EXPECT_EQ(receiver.receive(1ms).status, Status::disconnected);
}

TEST(LineChannel, AReceiveWakesForALineFromAnotherThread) {
    auto [sender, receiver] = make_line_channel();
    // Two thousand sends against receives with a long timeout check that every line wakes the
    // waiting receiver and that order holds across threads.
    std::thread producer([&sender] {
        for (int i = 0; i < 2000; ++i)
            sender.send({std::to_string(i)});
    });
    for (int i = 0; i < 2000; ++i) {
        const auto received = receiver.receive(10s);
        ASSERT_EQ(received.status, Status::line);
        ASSERT_EQ(received.line.text, std::to_string(i));
    }
    producer.join();
}

// A full channel holds the sender until the receiver makes room, or gives up its end: a
// reader waiting there must never outlive a closed connection by more than that.
TEST(LineChannel, AFullChannelHoldsTheSenderUntilThereIsRoomOrNoReceiver) {
    for (const bool close_instead : {false, true}) {
        // Limits of 10 bytes and 2 lines: the first 13-byte line is over the byte limit yet
        // accepted into the empty channel, so the second send must wait.
        auto [sender, receiver] = make_line_channel({.bytes = 10, .lines = 2});
        EXPECT_TRUE(sender.send({"0123456789abc"})) << "an empty channel takes any line";
        std::promise<bool> sent;
        std::thread producer([&sender, &sent] { sent.set_value(sender.send({"next"})); });
        auto result = sent.get_future();
        // A send still pending after 50 ms shows that the producer is held rather than refused.
        EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout);
        if (close_instead) {
            receiver.close();
            EXPECT_FALSE(result.get());
        } else {
            EXPECT_EQ(receiver.receive(1s).line.text, "0123456789abc");
            EXPECT_TRUE(result.get());
            const auto next = receiver.receive(1s);
            EXPECT_EQ(next.line.text, "next");
            EXPECT_TRUE(next.drained);
        }
        producer.join();
        const auto counters = receiver.counters();
        EXPECT_EQ(counters.waits_for_room, 1U);
        // The peak is the 13 bytes of the first line alone, because "next" is only queued after
        // that line has left.
        EXPECT_EQ(counters.peak_queued_bytes, 13U);
    }
}

}  // namespace
}  // namespace calidra::bridge
