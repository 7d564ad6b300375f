#include "bridge/line_channel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace calidra::bridge {
namespace {

using namespace std::chrono_literals;
using Status = LineReceiver::Status;

TEST(LineChannel, DeliversInOrderThenReportsTheLostSenderEveryTime) {
    auto [sender, receiver] = make_line_channel();
    EXPECT_EQ(receiver.receive(1ms).status, Status::timed_out);
    {
        LineSender owner = std::move(sender);
        EXPECT_TRUE(owner.send("one"));
        EXPECT_TRUE(owner.send(""));
        EXPECT_TRUE(owner.send("three"));
    }
    for (const char* expected : {"one", "", "three"}) {
        const auto received = receiver.receive(1s);
        EXPECT_EQ(received.status, Status::line);
        EXPECT_EQ(received.line, expected);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(receiver.receive(1s).status, Status::disconnected);
}

TEST(LineChannel, SendingFailsOnceTheReceiverIsGone) {
    auto [sender, receiver] = make_line_channel();
    EXPECT_TRUE(sender.send("queued"));
    receiver.close();
    EXPECT_FALSE(sender.send("dropped"));
    EXPECT_EQ(receiver.receive(1ms).status, Status::disconnected);
}

TEST(LineChannel, AReceiveWakesForALineFromAnotherThread) {
    auto [sender, receiver] = make_line_channel();
    std::thread producer([&sender] {
        for (int i = 0; i < 2000; ++i)
            sender.send(std::to_string(i));
    });
    for (int i = 0; i < 2000; ++i) {
        const auto received = receiver.receive(10s);
        ASSERT_EQ(received.status, Status::line);
        ASSERT_EQ(received.line, std::to_string(i));
    }
    producer.join();
}

}  // namespace
}  // namespace calidra::bridge
