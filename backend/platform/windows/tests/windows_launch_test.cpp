/*
 * Tests the elevated bridge launch and the process table against the fake bridge, which runs a
 * scenario script and connects back to a loopback listener the test owns. They check that only the
 * launched process's connection counts as the bridge's, that a failed shell launch returns the
 * shell's code, and that the table lists the bridge by file name and can end it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "bridge/tests/fake_bridge/fake_bridge_installation.hpp"
#include "platform/bridge_launcher.hpp"
#include "platform/process_table.hpp"

namespace calidra::platform {
namespace {

using namespace std::chrono_literals;
using bridge::testing::FakeBridgeInstallation;

// Drops the newline and stops early at end of stream, giving a partial or empty line.
std::string read_line(TcpStream& stream) {
    std::string line;
    char byte = 0;
    while (stream.read_some({&byte, 1}) == 1 && byte != '\n')
        line += byte;
    return line;
}

// The fake bridge launched through ShellExecuteExW "runas" (wine asks nobody), connected
// back to a listener of the test's.
struct ElevatedBridge {
    FakeBridgeInstallation installation;
    LoopbackListener listener;
    std::unique_ptr<BridgeLauncher> launcher = make_bridge_launcher(true);
    // Declared last because its initializer uses installation, listener and launcher, and members
    // are built in declaration order.
    LaunchResult launch;

    explicit ElevatedBridge(const std::string& scenario)
        : installation(scenario),
          launch(launcher->launch(installation.executable().string(),
                                  "1000 --port " + std::to_string(listener.port()))) {}

    TcpStream accept() {
        // Waits up to 10 s for the process to start and connect; an accept() that still gives
        // nothing becomes an exception so the test fails with a message.
        listener.wait_for_connection(10s);
        auto connection = listener.accept();
        if (!connection) throw std::runtime_error("the bridge did not connect");
        return std::move(*connection);
    }
};

TEST(WindowsLaunch, RunasStartsTheBridgeWithItsParametersAndOnlyItsConnectionCounts) {
    // The bridge connects, sends one heartbeat, then stays alive while its connection's owner is
    // looked up.
    ElevatedBridge bridge("connect\nheartbeat\nsleep 5000\n");
    ASSERT_TRUE(bridge.launch.process) << "error " << bridge.launch.error_code;
    auto connection = bridge.accept();
    EXPECT_TRUE(bridge.launch.process->owns_peer_of(connection));
    EXPECT_EQ(nlohmann::json::parse(read_line(connection))["type"], "heartbeat")
        << "the bridge got the listener's port from its parameters";

    // Any local program may connect; this one is not the bridge.
    auto intruder = TcpStream::connect_loopback(bridge.listener.port());
    auto intrusion = bridge.accept();
    EXPECT_FALSE(bridge.launch.process->owns_peer_of(intrusion));
    connection.write_all("quit\n");
}

TEST(WindowsLaunch, AFailedShellLaunchGivesShellExecutesCode) {
    const auto launch = make_bridge_launcher(true)->launch(R"(C:\nowhere\Calidra.SensorBridge.exe)",
                                                           "1000 --port 1");
    EXPECT_FALSE(launch.process);
    // 2 lies in the range of 32 or below that the launcher passes through as the shell's own code.
    EXPECT_EQ(launch.error_code, 2) << "SE_ERR_FNF";
}

TEST(WindowsLaunch, TheProcessTableListsTheBridgeByFileNameAndEndsIt) {
    ElevatedBridge bridge("connect\nheartbeat\nsleep 30000\n");
    ASSERT_TRUE(bridge.launch.process);
    auto connection = bridge.accept();
    // The fake bridge's heartbeat carries its process id.
    const std::uint32_t pid = nlohmann::json::parse(read_line(connection))["pid"];

    const auto table = make_process_table();
    const auto listed = [&] {
        for (const auto& process : table->running_processes()) {
            if (process.pid == pid) return process.name;
        }
        return std::string();
    };
    EXPECT_EQ(listed(), "Calidra.SensorBridge.exe");
    table->terminate(pid);
    // Ending a process is not immediate: up to 500 polls of 10 ms, about 5 s, for it to leave the
    // table.
    for (int i = 0; i < 500 && !listed().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(listed(), "") << "the bridge was ended";
    // After the bridge is ended its socket reads as end of stream or fails with a reset; either
    // one passes.
    char byte = 0;
    try {
        EXPECT_EQ(connection.read_some({&byte, 1}), 0U);
    } catch (const std::system_error&) {
        // A reset says the same.
    }
}

}  // namespace
}  // namespace calidra::platform
