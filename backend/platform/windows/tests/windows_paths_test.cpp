/*
 * Tests the Windows path helpers: the program's own location, the ordered list of places searched
 * for the bridge executable, UTF-8 text of wide paths including unpaired surrogates, removal of
 * the verbatim prefix, and finding the bridge through a verbatim resource path. Paths are compared
 * as UTF-8 text through path_text.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "bridge/executable_search.hpp"
#include "bridge/tests/fake_bridge/fake_bridge_installation.hpp"
#include "platform/bridge_locations.hpp"
#include "platform/paths.hpp"

namespace calidra::platform {
namespace {

// Compared as text so the expected lists can be written as plain strings with backslashes.
std::vector<std::string> texts(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> result;
    for (const auto& path : paths)
        result.push_back(path_text(path));
    return result;
}

TEST(WindowsPaths, TheProgramKnowsItsOwnFileAndKeepsResourcesBesideIt) {
    const auto executable = executable_path();
    ASSERT_TRUE(executable);
    EXPECT_TRUE(executable->is_absolute());
    // Holds only when this suite runs as its own test executable.
    EXPECT_EQ(executable->filename(), "platform_tests.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(*executable));
    EXPECT_EQ(resource_directory(), executable->parent_path());
}

TEST(WindowsPaths, TheSearchListUsesBackslashesAndTheExeName) {
    const std::filesystem::path exe = R"(C:\Program Files\Calidra\calidra.exe)";
    // The parts are joined onto the executable's folder as written, so the .. parts stay
    // unresolved.
    const std::vector<std::string> beside_exe = {
        R"(C:\Program Files\Calidra\Calidra.SensorBridge.exe)",
        R"(C:\Program Files\Calidra\_up_\resources\Calidra.SensorBridge.exe)",
        R"(C:\Program Files\Calidra\..\..\..\sensor-bridge\bin\Release\net8.0\win-x64\publish\Calidra.SensorBridge.exe)",
        R"(C:\Program Files\Calidra\..\..\..\sensor-bridge\bin\Debug\net8.0\win-x64\Calidra.SensorBridge.exe)",
    };
    // Relative to the working directory, with Debug before Release, the reverse of the order
    // beside the executable.
    const std::vector<std::string> working_directory = {
        R"(..\sensor-bridge\bin\Debug\net8.0\win-x64\Calidra.SensorBridge.exe)",
        R"(..\sensor-bridge\bin\Release\net8.0\win-x64\publish\Calidra.SensorBridge.exe)",
    };
    // The sensor-bridge folder beside the executable comes last, after the working-directory
    // candidates.
    const std::string last = R"(C:\Program Files\Calidra\sensor-bridge\Calidra.SensorBridge.exe)";

    auto all = beside_exe;
    all.insert(all.end(), working_directory.begin(), working_directory.end());
    all.push_back(last);
    EXPECT_EQ(texts(bridge_search_candidates(exe, true)), all);
    auto shipped = beside_exe;
    shipped.push_back(last);
    EXPECT_EQ(texts(bridge_search_candidates(exe, false)), shipped);
    // With no executable there is no folder, so only the working-directory candidates remain.
    EXPECT_EQ(texts(bridge_search_candidates(std::nullopt, true)), working_directory);
}

TEST(WindowsPaths, TextOfPathsIsUtf8WhateverWindowsAllowsInThem) {
    struct Case {
        std::wstring path;
        std::string text;
    };
    const std::vector<Case> cases = {
        {LR"(C:\Users\J)"
         L"\u00FC"
         LR"(rgen\calidra.exe)",
         "C:\\Users\\J\xC3\xBCrgen\\calidra.exe"},
        {L"C:\\x\\"
         L"\U0001F321",
         "C:\\x\\\xF0\x9F\x8C\xA1"},
        {std::wstring(L"C:\\a") + wchar_t(0xD800) + L"b",
         "C:\\a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_text(c.path), c.text);
        // Only lossless cases are turned back into paths, since U+FFFD cannot give the lone
        // surrogate back.
        if (c.text.find("\xEF\xBF\xBD") == std::string::npos) {
            EXPECT_EQ(path_from_text(c.text).native(), c.path) << c.text;
        }
    }
}

TEST(WindowsPaths, VerbatimPrefixIsStrippedAndTheRestKept) {
    EXPECT_EQ(plain_path(LR"(\\?\C:\Calidra\x.exe)").native(), LR"(C:\Calidra\x.exe)");
    // Only the four-character prefix is removed, so a UNC verbatim path keeps UNC\server rather
    // than becoming \\server.
    EXPECT_EQ(plain_path(LR"(\\?\UNC\server\share\x.exe)").native(), LR"(UNC\server\share\x.exe)");
    EXPECT_EQ(plain_path(L"C:\\J\u00FCrgen\\x.exe").native(), L"C:\\J\u00FCrgen\\x.exe");
    // plain_path goes through UTF-8 text, so an unpaired low surrogate after the prefix comes out
    // as U+FFFD.
    EXPECT_EQ(plain_path(std::wstring(L"\\\\?\\C:\\") + wchar_t(0xDC00)).native(), L"C:\\\uFFFD");
}

TEST(WindowsPaths, TheBridgeIsFoundThroughAVerbatimResourcePathEvenAsADirectory) {
    base::ScopedLogCapture log;
    const auto directory = bridge::testing::make_private_directory("calidra-search-");
    const auto bridge_path = directory / L"Calidra.SensorBridge.exe";
    // A directory with the bridge's name is enough for the search to report it as found.
    std::filesystem::create_directory(bridge_path);

    const std::filesystem::path verbatim = L"\\\\?\\" + bridge_path.native();
    const auto found = bridge::find_bridge_executable(verbatim, {});
    // Removed before the assertions, so a failing check does not leave the directory behind.
    std::filesystem::remove_all(directory);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->native(), bridge_path.native());
    // The log shows the resolved resource path was checked first and the search stopped there.
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            "[BRIDGE] Checking resource path resolved by the shell: " + path_text(bridge_path),
            "[BRIDGE] Found at resolved resource path: " + path_text(bridge_path),
        }));
}

}  // namespace
}  // namespace calidra::platform
