/*
 * Tests the loopback socket wrappers on Windows: a listener on a port the system picks, blocking
 * and non-blocking accept and reads, duplicated handles that share one connection, and errors
 * raised when the peer is gone. Pair builds one connected client and server through a listener for
 * the tests that need them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <system_error>
#include <thread>

#include "platform/loopback_sockets.hpp"

namespace calidra::platform {
namespace {

using namespace std::chrono_literals;

struct Pair {
    LoopbackListener listener;
    TcpStream client;
    TcpStream server;

    // listener is declared first, so its port exists before client connects in the initializer
    // list; server is then filled in by move.
    Pair() : client(TcpStream::connect_loopback(listener.port())) {
        listener.wait_for_connection(5s);
        auto accepted = listener.accept();
        if (!accepted) throw std::runtime_error("no connection to accept");
        server = std::move(*accepted);
    }
};

// Keeps the newline and returns what it has at end of stream.
std::string read_line(TcpStream& stream) {
    std::string line;
    char byte = 0;
    while (line.empty() || line.back() != '\n') {
        if (stream.read_some({&byte, 1}) == 0) break;
        line += byte;
    }
    return line;
}

TEST(WindowsSockets, ListenerTakesASystemChosenLoopbackPortInEitherMode) {
    LoopbackListener listener;
    ASSERT_NE(listener.port(), 0);
    listener.set_blocking(false);
    // Non-blocking, with nothing pending, accept() gives nullopt instead of waiting.
    EXPECT_EQ(listener.accept(), std::nullopt) << "nothing is pending yet";

    auto client = TcpStream::connect_loopback(listener.port());
    listener.wait_for_connection(5s);
    auto server = listener.accept();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->local_endpoint(), (Ipv4Endpoint{0x7F000001, listener.port()}));
    EXPECT_EQ(server->peer_endpoint(), client.local_endpoint());
    EXPECT_EQ(client.peer_endpoint().text(), "127.0.0.1:" + std::to_string(listener.port()));

    // The accepted socket took the listener's non-blocking mode; blocking again, it waits.
    server->set_blocking(true);
    auto read = std::async(std::launch::async, [&] { return read_line(*server); });
    // Still unfinished after 100 ms shows the read now blocks until data comes.
    EXPECT_EQ(read.wait_for(100ms), std::future_status::timeout);
    client.write_all("late\n");
    EXPECT_EQ(read.get(), "late\n");
}

TEST(WindowsSockets, TheDuplicateSharesTheConnectionAndItsShutdownEndsBlockedReads) {
    Pair pair;
    auto second = pair.server.duplicate();
    pair.client.write_all("one\ntwo\n");
    // Both handles read the same byte stream, so each line goes to whichever handle reads it.
    EXPECT_EQ(read_line(pair.server), "one\n");
    EXPECT_EQ(read_line(second), "two\n");

    auto blocked = std::async(std::launch::async, [&] {
        char byte = 0;
        try {
            return pair.server.read_some({&byte, 1});
        } catch (const std::system_error&) {
            return std::size_t{0};
        }
    });
    ASSERT_EQ(blocked.wait_for(100ms), std::future_status::timeout);
    // Shutting down through the duplicate must end the read blocked on the original; a return of 0
    // and a thrown error both count as 0.
    second.shutdown_both();
    ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready)
        << "a shutdown through one handle must end a read blocked on the other";
    EXPECT_EQ(blocked.get(), 0U);

    char byte = 0;
    EXPECT_EQ(pair.client.read_some({&byte, 1}), 0U) << "the bridge sees the end of the stream";
}

TEST(WindowsSockets, AGonePeerRaisesErrorsInsteadOfSignals) {
    std::uint16_t closed_port = 0;
    {
        Pair pair;
        closed_port = pair.listener.port();
        // Assigning an empty stream closes the client's socket.
        pair.client = TcpStream();
        // The first write may still be buffered; a later one meets the reset.
        EXPECT_THROW(
            {
                for (int i = 0; i < 100; ++i) {
                    // Up to 100 writes of 64 KiB, 10 ms apart, give the reset time to arrive, and
                    // it must surface as std::system_error.
                    pair.server.write_all(std::string(64 * 1024, 'x'));
                    std::this_thread::sleep_for(10ms);
                }
            },
            std::system_error);
    }
    try {
        // The pair's listener closed with its scope, so connecting to that port must throw an
        // error with a message.
        TcpStream::connect_loopback(closed_port);
        FAIL() << "nobody listens any more";
    } catch (const std::system_error& error) {
        EXPECT_FALSE(error.code().message().empty());
    }
}

}  // namespace
}  // namespace calidra::platform
