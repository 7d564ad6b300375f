#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include "platform/linux/connection_owner.hpp"
#include "platform/linux/linux_bridge_launcher.hpp"
#include "platform/linux/proc_processes.hpp"
#include "platform/linux/proc_tcp_table.hpp"
#include "platform/linux/text_files.hpp"
#include "platform/process_table.hpp"

namespace calidra::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct TempDirectory {
    fs::path path;
    TempDirectory() {
        std::string pattern = fs::temp_directory_path() / "calidra-proc-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempDirectory() { fs::remove_all(path); }

    void write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary) << text;
    }
    void link(const fs::path& relative, const std::string& target) const {
        fs::create_directories((path / relative).parent_path());
        fs::create_symlink(target, path / relative);
    }
};

bool eventually(auto condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

TEST(ProcFiles, TcpTableEntriesAreParsed) {
    const auto entries = linux_proc::parse_tcp_table(
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:C383 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000     "
        "   0 123456 1 0000000000000000 20 4 30 10 -1\n"
        "   1: 0500007F:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0     "
        "   0 0 1 0000000000000000 100 0 0 10 0\n"
        "   2: garbage\n");
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].local, (Ipv4Endpoint{0x7F000001, 0xC383}));
    EXPECT_EQ(entries[0].remote, (Ipv4Endpoint{0x7F000001, 8080}));
    EXPECT_EQ(entries[0].uid, 1000U);
    EXPECT_EQ(entries[0].inode, 123456U);
    EXPECT_EQ(entries[1].local.text(), "127.0.0.5:22");
    EXPECT_EQ(entries[1].inode, 0U);
}

TEST(ProcFiles, ParentIdSurvivesOddProcessNames) {
    EXPECT_EQ(linux_proc::parse_parent_pid("42 (bash) S 7 42 42 0"), 7U);
    EXPECT_EQ(linux_proc::parse_parent_pid("42 (a) b (c)) R 1234 1 1"), 1234U);
    EXPECT_EQ(linux_proc::parse_parent_pid("42 bash S 7"), std::nullopt);
    EXPECT_EQ(linux_proc::parse_parent_pid(""), std::nullopt);
}

TEST(ProcFiles, ExecutableNamesComeFromTheLinkElseTheCommandLine) {
    TempDirectory proc;
    proc.link("100/exe", "/opt/calidra/Calidra.SensorBridge (deleted)");
    proc.write("101/cmdline", std::string("/opt/x/Calidra.SensorBridge\0"
                                          "1000\0",
                                          33));
    proc.write("102/cmdline", "");
    proc.write("self/cmdline", "ignored");
    EXPECT_EQ(linux_proc::executable_name(proc.path, 100), "Calidra.SensorBridge");
    EXPECT_EQ(linux_proc::executable_name(proc.path, 101), "Calidra.SensorBridge");
    EXPECT_EQ(linux_proc::executable_name(proc.path, 102), "");
    EXPECT_EQ(linux_proc::executable_name(proc.path, 103), "");
    const auto ids = linux_proc::process_ids(proc.path);
    EXPECT_EQ(std::set<std::uint32_t>(ids.begin(), ids.end()),
              (std::set<std::uint32_t>{100, 101, 102}));
}

// A real loopback connection whose far end is described by a /proc tree the test builds.
class ConnectionOwner : public ::testing::Test {
  protected:
    LoopbackListener listener;
    TcpStream client = TcpStream::connect_loopback(listener.port());
    TcpStream accepted = *listener.accept();
    TempDirectory proc;

    static std::string hex_endpoint(const Ipv4Endpoint& endpoint) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X:%04X", htonl(endpoint.address), endpoint.port);
        return text;
    }

    void describe_peer(std::uint32_t uid, std::uint64_t inode) const {
        proc.write("net/tcp", "  sl  local_address rem_address\n   0: " +
                                  hex_endpoint(client.local_endpoint()) + " " +
                                  hex_endpoint(client.peer_endpoint()) +
                                  " 01 00000000:00000000 00:00000000 00000000 " +
                                  std::to_string(uid) + " 0 " + std::to_string(inode) + " 1\n");
    }
    void add_process(std::uint32_t pid, std::uint32_t parent, std::uint64_t socket_inode) const {
        const auto directory = fs::path(std::to_string(pid));
        proc.write(directory / "stat", std::to_string(pid) + " (x) S " + std::to_string(parent));
        proc.link(directory / "fd" / "0", "/dev/null");
        proc.link(directory / "fd" / "3", "socket:[" + std::to_string(socket_inode) + "]");
    }
    bool owned_by(std::uint32_t pid, bool accept_root_owned) const {
        return linux_proc::peer_held_by_process_tree(proc.path, accepted, pid, accept_root_owned);
    }
};

TEST_F(ConnectionOwner, TheLaunchedProcessOrADescendantMustHoldThePeerSocket) {
    describe_peer(1000, 777);
    add_process(50, 1, 777);
    add_process(60, 1, 555);
    add_process(61, 60, 777);
    add_process(70, 1, 555);
    EXPECT_TRUE(owned_by(50, false));
    EXPECT_TRUE(owned_by(60, false)) << "held by a child of the launched process";
    EXPECT_FALSE(owned_by(70, false));
    EXPECT_FALSE(owned_by(70, true)) << "not root-owned";
}

TEST_F(ConnectionOwner, RootOwnedSocketsCountOnlyForAnElevatedBridge) {
    describe_peer(0, 777);
    add_process(70, 1, 555);
    EXPECT_TRUE(owned_by(70, true));
    EXPECT_FALSE(owned_by(70, false));
}

TEST_F(ConnectionOwner, AClosedOrUnknownPeerSocketIsNobodys) {
    describe_peer(0, 0);
    add_process(50, 1, 0);
    EXPECT_FALSE(owned_by(50, true));
    proc.write("net/tcp", "  sl  local_address rem_address\n");
    EXPECT_FALSE(owned_by(50, true));
}

// The real /proc agrees with the fixtures: this process holds its own client socket.
TEST(ConnectionOwnerLive, ThisProcessHoldsItsOwnClientSocket) {
    LoopbackListener listener;
    const auto client = TcpStream::connect_loopback(listener.port());
    const auto accepted = *listener.accept();
    EXPECT_TRUE(linux_proc::peer_held_by_process_tree("/proc", accepted, getpid(), false));
}

// A program of the test that records its pid and then becomes `sleep`.
struct RecordingProgram {
    TempDirectory directory;
    fs::path program = directory.path / "record-and-sleep";
    fs::path pid_file = directory.path / "pid";

    RecordingProgram() {
        directory.write("record-and-sleep", "#!/bin/sh\necho $$ > " + pid_file.string() +
                                                ".part\nmv " + pid_file.string() + ".part " +
                                                pid_file.string() + "\nexec sleep \"$2\"\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    std::uint32_t pid() const {
        EXPECT_TRUE(eventually([&] { return fs::exists(pid_file); }));
        return static_cast<std::uint32_t>(std::stoul(*read_text_file(pid_file)));
    }
};

TEST(BridgeLauncher, StartsADetachedProcessThatIsReapedWhenItEnds) {
    RecordingProgram recorder;
    // An inheritable descriptor the child must not get.
    const int leaked = open("/dev/null", O_RDONLY);
    auto launcher = make_linux_bridge_launcher({.elevate = false});
    const auto launch = launcher->launch(recorder.program.string(), "x 30");
    close(leaked);
    ASSERT_TRUE(launch.process) << launch.error_code;
    const auto pid = recorder.pid();
    const auto directory = fs::path("/proc") / std::to_string(pid);
    ASSERT_TRUE(eventually([&] { return linux_proc::command_name("/proc", pid) == "sleep"; }));

    const auto stat = *read_text_file(directory / "stat");
    const auto after_name = stat.substr(stat.rfind(')') + 2);
    std::istringstream fields(after_name);
    std::string state, parent, group, session;
    fields >> state >> parent >> group >> session;
    EXPECT_EQ(session, std::to_string(pid)) << "the bridge leads a session of its own";

    // Right after exec the dynamic loader briefly holds the libraries it maps, so only a
    // descriptor that stays open is one the bridge inherited.
    std::set<std::string> descriptors;
    const bool only_standard_streams = eventually([&] {
        descriptors.clear();
        for (const auto& entry : fs::directory_iterator(directory / "fd")) {
            descriptors.insert(entry.path().filename());
        }
        return descriptors == std::set<std::string>{"0", "1", "2"};
    });
    EXPECT_TRUE(only_standard_streams) << "open descriptors: " << descriptors.size();

    auto processes = make_process_table();
    const auto listed = processes->running_processes();
    const auto own = static_cast<std::uint32_t>(getpid());
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const RunningProcess& p) {
        return p.pid == pid && p.name == "sleep";
    }));
    EXPECT_FALSE(std::any_of(listed.begin(), listed.end(),
                             [&](const RunningProcess& p) { return p.pid == own; }));

    processes->terminate(pid);
    EXPECT_TRUE(eventually([&] { return !fs::exists(directory); })) << "no zombie is left";
}

TEST(BridgeLauncher, ElevationSucceedsWhenTheHelperExecsTheBridge) {
    RecordingProgram recorder;
    recorder.directory.write("grant", "#!/bin/sh\nsleep 0.2\nexec \"$@\"\n");
    fs::permissions(recorder.directory.path / "grant", fs::perms::owner_all);
    auto launcher = make_linux_bridge_launcher(
        {.elevate = true, .elevation_helper = recorder.directory.path / "grant"});
    const auto launch = launcher->launch(recorder.program.string(), "x 30");
    ASSERT_TRUE(launch.process) << launch.error_code;
    const auto pid = recorder.pid();
    make_process_table()->terminate(pid);
}

TEST(BridgeLauncher, ElevationIsRefusedWhenTheHelperGivesUpOrIsMissing) {
    TempDirectory directory;
    directory.write("dismissed", "#!/bin/sh\nsleep 0.1\nexit 126\n");
    fs::permissions(directory.path / "dismissed", fs::perms::owner_all);
    auto dismissed = make_linux_bridge_launcher(
        {.elevate = true, .elevation_helper = directory.path / "dismissed"});
    const auto refused = dismissed->launch("/bin/true", "1000 --port 1");
    EXPECT_FALSE(refused.process);
    EXPECT_EQ(refused.error_code, 126);

    auto missing = make_linux_bridge_launcher(
        {.elevate = true, .elevation_helper = directory.path / "no-such-helper"});
    const auto failed = missing->launch("/bin/true", "1000 --port 1");
    EXPECT_FALSE(failed.process);
    EXPECT_EQ(failed.error_code, ENOENT);
}

TEST(BridgeLauncher, AMissingBridgeFailsTheDirectLaunch) {
    const auto launch = make_linux_bridge_launcher({.elevate = false})
                            ->launch("/no/such/Calidra.SensorBridge", "1000");
    EXPECT_FALSE(launch.process);
    EXPECT_EQ(launch.error_code, ENOENT);
}

}  // namespace
}  // namespace calidra::platform
