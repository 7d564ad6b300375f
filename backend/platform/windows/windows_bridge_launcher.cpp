#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/bridge_launcher.hpp"
#include "platform/windows/com_apartment.hpp"
#include "platform/windows/scoped_handle.hpp"
#include "platform/windows/tcp_owner.hpp"
#include "platform/windows/wide_text.hpp"

namespace calidra::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto kOwnerPatience = 2000ms;
constexpr auto kOwnerPollInterval = 50ms;

std::wstring full_path_of(const std::wstring& file) {
    const DWORD length = GetFullPathNameW(file.c_str(), 0, nullptr, nullptr);
    if (length == 0) return file;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(file.c_str(), length, full.data(), nullptr);
    full.resize(written);
    return full;
}

// The full path of a running process's executable; empty when it cannot be read.
std::wstring image_path_of(std::uint32_t pid) {
    const windows::ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &length)) return {};
    path.resize(length);
    return path;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
    return !a.empty() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

class WindowsLaunchedProcess final : public LaunchedProcess {
  public:
    WindowsLaunchedProcess(windows::ScopedHandle process, std::wstring image_path)
        : process_(std::move(process)),
          pid_(process_ ? GetProcessId(process_.get()) : 0),
          image_path_(std::move(image_path)) {}

    // The far end must be held by the process the shell started or, should the elevated
    // process be another one, by a process running the launched executable.
    bool owns_peer_of(const TcpStream& connection) const override {
        const auto ends = connection_ends(connection);
        if (!ends) return false;
        // The table may not name the owner of so young a connection yet: wine finds it among
        // the sockets its processes hold open, which a process that has only connected may
        // not. Windows names it at once.
        auto owner = windows::tcp_connection_owner(ends->peer, ends->local);
        for (auto waited = 0ms; (!owner || *owner == 0) && waited < kOwnerPatience;
             waited += kOwnerPollInterval) {
            std::this_thread::sleep_for(kOwnerPollInterval);
            owner = windows::tcp_connection_owner(ends->peer, ends->local);
        }
        if (!owner || *owner == 0) return false;
        return *owner == pid_ || same_path(image_path_of(*owner), image_path_);
    }

  private:
    windows::ScopedHandle process_;
    DWORD pid_;
    std::wstring image_path_;
};

class WindowsBridgeLauncher final : public BridgeLauncher {
  public:
    explicit WindowsBridgeLauncher(bool elevate) : verb_(elevate ? L"runas" : L"open") {}

    // ShellExecuteW's launch, through ShellExecuteExW for the process handle: no owner
    // window, the file, its parameters, no working directory, hidden. NOASYNC because this
    // thread has no message loop; FLAG_NO_UI so a failure is only returned, never shown.
    // The error code is the one ShellExecuteW would return (32 or less).
    LaunchResult launch(const std::string& file, const std::string& parameters) override {
        const windows::ComApartment com;
        const std::wstring wide_file = windows::widen(file);
        const std::wstring wide_parameters = windows::widen(parameters);
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.hwnd = nullptr;
        info.lpVerb = verb_;
        info.lpFile = wide_file.c_str();
        info.lpParameters = wide_parameters.c_str();
        info.lpDirectory = nullptr;
        info.nShow = SW_HIDE;
        const BOOL launched = ShellExecuteExW(&info);
        const auto code = reinterpret_cast<INT_PTR>(info.hInstApp);
        if (!launched || code <= 32) {
            const long error = code > 0 && code <= 32 ? static_cast<long>(code)
                                                      : static_cast<long>(GetLastError());
            const windows::ScopedHandle unused(info.hProcess);
            return {nullptr, error};
        }
        return {std::make_unique<WindowsLaunchedProcess>(windows::ScopedHandle(info.hProcess),
                                                         full_path_of(wide_file)),
                0};
    }

  private:
    const wchar_t* verb_;
};

}  // namespace

// The same words whatever the verb: these are the texts Windows users know.
const LaunchTerms& launch_terms(bool /*elevate*/) {
    static const LaunchTerms terms{
        .launching = "[BRIDGE] Launching via ShellExecuteW runas: ",
        .failed_before_code = "[BRIDGE] ShellExecuteW failed with code ",
        .failed_after_code = " (UAC denied or error)",
        .accepted = "[BRIDGE] ShellExecuteW accepted (UAC prompt shown)",
        .no_connection_cause = "(UAC accepted but bridge failed to start?)",
        .refused_at_start =
            "Administrator permission denied. The UAC elevation prompt was cancelled. Hardware "
            "temperature sensors require Administrator privileges. Please restart Calidra and "
            "accept the elevation prompt.",
        .refused_on_restart = "Administrator permission denied on restart.",
        .refused_on_restart_log = "[MAIN] UAC denied on bridge restart. Entering fallback.",
    };
    return terms;
}

std::unique_ptr<BridgeLauncher> make_bridge_launcher(bool elevate) {
    return std::make_unique<WindowsBridgeLauncher>(elevate);
}

// The bridge reads the hardware through a kernel driver, which needs administrator rights.
bool elevation_requested_by_environment() {
    return true;
}

}  // namespace calidra::platform
