/*
 * Tests the window helpers: argument quoting, checked by parsing the quoted text back with the
 * system's own command-line splitter, the browser command line built for app mode, and
 * wait_until_window_closed. The wait is driven by a page-count functor and an optional browser
 * process handle, with a short WindowLifetime so each case ends quickly.
 */
#include <windows.h>

#include "platform/windows/app_window.hpp"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>
#include <vector>

#include "bridge/tests/fake_bridge/fake_bridge_installation.hpp"

namespace calidra::platform::windows {
namespace {

using namespace std::chrono_literals;

// Element 0 is the program name, so one quoted argument comes back as a vector of two; the array
// is a single block that LocalFree releases.
std::vector<std::wstring> parsed_arguments(const std::wstring& command_line) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(command_line.c_str(), &count);
    std::vector<std::wstring> result(arguments, arguments + count);
    LocalFree(arguments);
    return result;
}

// Empty text, embedded quotes, backslashes before a quote and a trailing backslash are the cases
// where the parser treats backslashes and quotes specially.
TEST(AppWindow, QuotedArgumentsAreReadBackUnchanged) {
    for (const std::wstring argument :
         {L"plain", L"with space", L"", LR"(say "hi")", LR"(C:\dir with space\)",
          LR"(back\\"quote)", LR"(C:\no\spaces\)", L"tab\there"}) {
        const auto arguments = parsed_arguments(L"program.exe " + quote_argument(argument));
        ASSERT_EQ(arguments.size(), 2U);
        EXPECT_EQ(arguments[1], argument);
    }
}

TEST(AppWindow, EdgeOpensThePageAsAnAppOnAProfileOfItsOwn) {
    const auto arguments = parsed_arguments(
        edge_app_command_line(LR"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)",
                              "http://127.0.0.1:17420/",
                              LR"(C:\Users\Jane Doe\AppData\Local\calidra\Browser)", {1200, 800}));
    // The program path, with spaces and parentheses, and the profile path, with spaces, each come
    // back as one argument, so values with spaces are quoted whole.
    EXPECT_EQ(arguments, (std::vector<std::wstring>{
                             LR"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)",
                             L"--app=http://127.0.0.1:17420/",
                             LR"(--user-data-dir=C:\Users\Jane Doe\AppData\Local\calidra\Browser)",
                             L"--window-size=1200,800",
                             L"--no-first-run",
                             L"--no-default-browser-check",
                         }));
}

WindowLifetime short_lifetime() {
    return {.first_page_deadline = 100ms, .closed_page_grace = 100ms, .poll_interval = 5ms};
}

// A page is open for the first `polls` questions, then gone.
struct PageOpenFor {
    int polls;
    // Shared, so every copy of the functor counts into the one counter the test reads afterwards,
    // and operator() can stay const.
    std::shared_ptr<std::atomic<int>> asked = std::make_shared<std::atomic<int>>(0);
    // With polls 2, the first and second calls give 1 and the third gives 0.
    std::size_t operator()() const { return ++*asked <= polls ? 1 : 0; }
};

TEST(AppWindow, TheWindowClosesWhenThePageHasGoneOrNeverCame) {
    // 0 is a page that never came; 40 is a page that stays for 40 polls and then goes.
    for (const int polls : {0, 40}) {
        const PageOpenFor page{polls};
        wait_until_window_closed(nullptr, page, short_lifetime());
        EXPECT_GT(*page.asked, polls) << "it waits while the page is open";
    }
}

TEST(AppWindow, TheWindowClosesWithItsBrowserProcessWhileThePageSeemsOpen) {
    // The fake bridge, started without its arguments, ends at once.
    const bridge::testing::FakeBridgeInstallation program("");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command_line = quote_argument(program.executable().native());
    ASSERT_TRUE(CreateProcessW(program.executable().c_str(), command_line.data(), nullptr, nullptr,
                               FALSE, 0, nullptr, nullptr, &startup, &process));
    CloseHandle(process.hThread);
    const ScopedHandle browser(process.hProcess);

    auto lifetime = short_lifetime();
    // Day-long deadlines and a page that always reports open leave the browser process's exit as
    // the only thing that can end the wait.
    lifetime.first_page_deadline = lifetime.closed_page_grace = 24h;
    wait_until_window_closed(
        browser.get(), [] { return std::size_t{1}; }, lifetime);
    // A zero timeout checks that the process has already ended, without waiting for it.
    EXPECT_EQ(WaitForSingleObject(browser.get(), 0), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace calidra::platform::windows
