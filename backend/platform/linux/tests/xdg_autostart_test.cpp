/*
 * Checks how XdgAutostart turns starting at login on and off inside a fresh temporary folder per
 * test. `set_enabled` returns nullopt on success or a message saying why it failed. `enabled`
 * reads the entry file back, so its answer depends only on what is on disk. The free functions
 * `desktop_exec_value` and `autostart_directory` are tested on their own: the first builds the
 * Exec line that the entry writer uses, and the second resolves the folder from XDG_CONFIG_HOME
 * and HOME.
 */
#include "platform/linux/xdg_autostart.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/linux/text_files.hpp"

namespace calidra::platform {
namespace {

namespace fs = std::filesystem;

// The identity written into every entry; its application id also names the entry file and its
// icon.
const StartupIdentity kIdentity{.application_id = "org.calidra.Calidra",
                                .name = "Calidra",
                                .comment = "Calidra - Hardware Temperature Monitor"};

// Each test gets a root folder named after the process id, emptied before the test and removed
// after it.
class XdgAutostartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("calidra-autostart-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(XdgAutostartTest, TurningOnWritesTheEntryAndTurningOffRemovesIt) {
    const auto directory = root_ / "config" / "autostart";
    // The autostart folder does not exist yet, so `enabled` is false before anything is written.
    XdgAutostart autostart(directory, fs::path("/opt/calidra/bin/calidra"), kIdentity);
    const auto entry = directory / "org.calidra.Calidra.desktop";
    EXPECT_EQ(autostart.entry_path(), entry);
    EXPECT_FALSE(autostart.enabled());

    EXPECT_EQ(autostart.set_enabled(true), std::nullopt);
    EXPECT_TRUE(autostart.enabled());
    // The program path is quoted on the Exec line, and the icon reuses the application id.
    EXPECT_EQ(read_text_file(entry),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Calidra\n"
              "Comment=Calidra - Hardware Temperature Monitor\n"
              "Exec=\"/opt/calidra/bin/calidra\"\n"
              "Icon=org.calidra.Calidra\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    // Again is harmless, and leaves no partial file behind.
    EXPECT_EQ(autostart.set_enabled(true), std::nullopt);
    // One entry after two writes: rewriting leaves no temporary file behind in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);

    EXPECT_EQ(autostart.set_enabled(false), std::nullopt);
    EXPECT_FALSE(autostart.enabled());
    EXPECT_FALSE(fs::exists(entry));
    // Turning off an entry that is already gone still counts as success.
    EXPECT_EQ(autostart.set_enabled(false), std::nullopt);
}

// The desktop honours these marks in the user's own entry, so the state must too.
TEST_F(XdgAutostartTest, AnEntryMarkedOffCountsAsOff) {
    XdgAutostart autostart(root_, fs::path("/usr/bin/calidra"), kIdentity);
    struct Case {
        const char* text;
        bool enabled;
    };
    // Spaces around "=" and CRLF line endings still count. Keys under another group, like a
    // Desktop Action, are ignored. An existing entry with no marks, even an empty one, counts as
    // on.
    for (const auto& [text, enabled] : std::vector<Case>{
             {"[Desktop Entry]\nExec=calidra\n", true},
             {"[Desktop Entry]\nExec=calidra\nHidden=true\n", false},
             {"[Desktop Entry]\nHidden = true\r\n", false},
             {"[Desktop Entry]\nHidden=false\n", true},
             {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
             {"[Desktop Entry]\n[Desktop Action quit]\nHidden=true\n", true},
             {"", true},
         }) {
        std::ofstream(*autostart.entry_path()) << text;
        EXPECT_EQ(autostart.enabled(), enabled) << text;
    }
}

TEST_F(XdgAutostartTest, AFailedWriteChangesNothingAndSaysWhy) {
    // A file where the directory should be.
    std::ofstream(root_ / "autostart") << "in the way";
    // A regular file blocks creating the folder, so `set_enabled` must fail and name the path it
    // could not create.
    XdgAutostart blocked(root_ / "autostart", fs::path("/usr/bin/calidra"), kIdentity);
    const auto failure = blocked.set_enabled(true);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("cannot create " + (root_ / "autostart").string()), std::string::npos)
        << *failure;
    EXPECT_FALSE(blocked.enabled());

    // With no known folder, `enabled` is false and turning on explains that neither variable was
    // set.
    XdgAutostart no_directory(std::nullopt, fs::path("/usr/bin/calidra"), kIdentity);
    EXPECT_FALSE(no_directory.enabled());
    EXPECT_EQ(no_directory.set_enabled(true),
              "the user's configuration directory is unknown (neither XDG_CONFIG_HOME nor HOME "
              "is set)");

    XdgAutostart no_program(root_ / "a", std::nullopt, kIdentity);
    EXPECT_EQ(no_program.set_enabled(true), "the program's own path is unknown");
    // A path that no Exec line can hold is refused before anything is written, so neither folder
    // "a" nor "b" is created.
    XdgAutostart unwritable_path(root_ / "b", fs::path("/opt/new\nline/calidra"), kIdentity);
    EXPECT_TRUE(unwritable_path.set_enabled(true));
    EXPECT_FALSE(fs::exists(root_ / "a") || fs::exists(root_ / "b"));
}

// The path is wrapped in double quotes, and "%" is doubled. Each $, `, " and backslash gets a
// backslash, and then every backslash is doubled again, so $HOME becomes \\$HOME. Relative paths,
// tabs, newlines and bytes that are not valid UTF-8 yield nullopt.
TEST(DesktopExecValue, QuotesAndEscapesSoTheDesktopReadsBackThePath) {
    struct Case {
        const char* path;
        std::optional<std::string> exec;
    };
    for (const auto& [path, exec] : std::vector<Case>{
             {"/usr/bin/calidra", R"("/usr/bin/calidra")"},
             {"/home/a b/My Apps/calidra", R"("/home/a b/My Apps/calidra")"},
             {"/opt/50%/calidra", R"("/opt/50%%/calidra")"},
             {"/opt/$HOME/`x`/calidra", R"("/opt/\\$HOME/\\`x\\`/calidra")"},
             {"/opt/say \"hi\"/calidra", R"("/opt/say \\"hi\\"/calidra")"},
             {"/opt/back\\slash/calidra", R"("/opt/back\\\\slash/calidra")"},
             {"/opt/it's;&|<>~#()*?/calidra", R"("/opt/it's;&|<>~#()*?/calidra")"},
             {"/opt/ünïcödé/calidra", R"("/opt/ünïcödé/calidra")"},
             {"relative/calidra", std::nullopt},
             {"/opt/new\nline/calidra", std::nullopt},
             {"/opt/tab\t/calidra", std::nullopt},
             {"/opt/\xff/calidra", std::nullopt},
         }) {
        EXPECT_EQ(desktop_exec_value(path), exec) << path;
    }
}

// The desktop's own validator accepts what is written for an awkward path.
TEST_F(XdgAutostartTest, TheValidatorAcceptsTheEntry) {
    // Runs only where the validator is installed; otherwise the test is skipped.
    const char* validator = "/usr/bin/desktop-file-validate";
    if (access(validator, X_OK) != 0) GTEST_SKIP() << "no " << validator;
    XdgAutostart autostart(root_, fs::path("/opt/My \"Apps\"/50% $off/back\\slash/calidra"),
                           kIdentity);
    ASSERT_EQ(autostart.set_enabled(true), std::nullopt);
    // The entry path is wrapped in single quotes for the shell; the temporary root contains none
    // itself.
    const auto command = std::string(validator) + " '" + autostart.entry_path()->string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

// An absolute XDG_CONFIG_HOME is used as given; an empty or relative one falls back to
// HOME/.config. Without an absolute HOME the folder is unknown, and the result is nullopt.
TEST(AutostartDirectory, FollowsTheBaseDirectoryRules) {
    EXPECT_EQ(autostart_directory("/cfg", "/home/u"), fs::path("/cfg/autostart"));
    EXPECT_EQ(autostart_directory("relative", "/home/u"), fs::path("/home/u/.config/autostart"));
    EXPECT_EQ(autostart_directory(nullptr, "/home/u"), fs::path("/home/u/.config/autostart"));
    EXPECT_EQ(autostart_directory("", "/home/u"), fs::path("/home/u/.config/autostart"));
    EXPECT_EQ(autostart_directory(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(autostart_directory(nullptr, "relative"), std::nullopt);
}

}  // namespace
}  // namespace calidra::platform
