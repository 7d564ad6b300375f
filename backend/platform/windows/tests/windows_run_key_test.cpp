/*
 * Tests RunKeyEntry, which turns starting at login on and off through a Run value and honours the
 * Task Manager switch held in a StartupApproved value. Each test works under its own key below
 * HKEY_CURRENT_USER, cleared before and after, so the user's real startup entries stay untouched.
 */
#include <windows.h>

#include "platform/windows/windows_run_key.hpp"

#include <gtest/gtest.h>

#include <array>

#include "platform/windows/wide_text.hpp"

namespace calidra::platform::windows {
namespace {

// A Run key and a StartupApproved key of the test's own, under a key it deletes again;
// named after the test, since ctest runs tests side by side.
class RunKeyTest : public ::testing::Test {
  protected:
    // Clearing at the start as well removes whatever a run that stopped halfway left behind.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }

    std::optional<std::wstring> run_value_text() const {
        std::array<wchar_t, 512> text{};
        // RegGetValueW takes the size in bytes; a value longer than 512 characters fails the read
        // and reads as absent.
        DWORD size = sizeof text;
        if (RegGetValueW(HKEY_CURRENT_USER, location.run_key.c_str(), L"Calidra", RRF_RT_REG_SZ,
                         nullptr, text.data(), &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return std::wstring(text.data());
    }

    void set_approval(BYTE first_byte) const {
        // Only the first byte is set and the other 11 are zero; the tests show that byte decides,
        // with 3 and 7 read as off and 2 as on.
        const std::array<BYTE, 12> state{first_byte};
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, location.approval_key.c_str(), L"Calidra",
                                  REG_BINARY, state.data(), state.size()),
                  ERROR_SUCCESS);
    }

    const std::wstring root =
        L"Software\\CalidraTests\\" +
        widen(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const RunKeyLocation location{HKEY_CURRENT_USER, root + L"\\Run",
                                  root + L"\\StartupApproved\\Run"};
    const std::filesystem::path executable = LR"(C:\Program Files\Calidra\calidra.exe)";
};

TEST_F(RunKeyTest, TurningOnWritesTheQuotedPathAndTurningOffRemovesIt) {
    RunKeyEntry entry(location, L"Calidra", executable);
    EXPECT_FALSE(entry.enabled());
    EXPECT_EQ(entry.set_enabled(false), std::nullopt) << "off when already off";

    EXPECT_EQ(entry.set_enabled(true), std::nullopt);
    EXPECT_TRUE(entry.enabled());
    // The path is written in quotes because it contains spaces.
    EXPECT_EQ(run_value_text(), LR"("C:\Program Files\Calidra\calidra.exe")");
    EXPECT_EQ(entry.set_enabled(true), std::nullopt) << "on when already on";

    EXPECT_EQ(entry.set_enabled(false), std::nullopt);
    EXPECT_FALSE(entry.enabled());
    EXPECT_EQ(run_value_text(), std::nullopt);
}

TEST_F(RunKeyTest, TaskManagerSwitchIsHonouredAndTurningOnUndoesIt) {
    RunKeyEntry entry(location, L"Calidra", executable);
    ASSERT_EQ(entry.set_enabled(true), std::nullopt);
    for (const auto& [state, enabled] : {std::pair<BYTE, bool>{3, false}, {7, false}, {2, true}}) {
        set_approval(state);
        EXPECT_EQ(entry.enabled(), enabled) << int(state);
    }

    set_approval(3);
    // Turning on while the switch says 3 must reset the switch as well, not only write the Run
    // value.
    ASSERT_EQ(entry.set_enabled(true), std::nullopt);
    EXPECT_TRUE(entry.enabled());
}

TEST_F(RunKeyTest, AnUnknownProgramPathChangesNothingAndSaysWhy) {
    RunKeyEntry entry(location, L"Calidra", std::nullopt);
    EXPECT_EQ(entry.set_enabled(true), "the program's own path is unknown");
    EXPECT_FALSE(entry.enabled());
    EXPECT_EQ(run_value_text(), std::nullopt);
}

}  // namespace
}  // namespace calidra::platform::windows
