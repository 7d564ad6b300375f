#include <windows.h>
#include <tlhelp32.h>

#include "platform/process_table.hpp"
#include "platform/windows/scoped_handle.hpp"
#include "platform/windows/wide_text.hpp"

namespace calidra::platform {
namespace {

class WindowsProcessTable final : public ProcessTable {
  public:
    // A Toolhelp snapshot; names are executable file names such as "Calidra.SensorBridge.exe".
    std::vector<RunningProcess> running_processes() const override {
        std::vector<RunningProcess> processes;
        const windows::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot) return processes;
        const DWORD own_pid = GetCurrentProcessId();
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
             more = Process32NextW(snapshot.get(), &entry)) {
            if (entry.th32ProcessID == own_pid || entry.th32ProcessID == 0) continue;
            processes.push_back({entry.th32ProcessID, windows::narrow(entry.szExeFile)});
        }
        return processes;
    }

    // An elevated bridge cannot be ended without administrator rights; the launch then
    // goes on and the old bridge stays until it notices its monitor has gone.
    void terminate(std::uint32_t pid) override {
        const windows::ScopedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
        if (process) TerminateProcess(process.get(), 1);
    }
};

}  // namespace

std::unique_ptr<ProcessTable> make_process_table() {
    return std::make_unique<WindowsProcessTable>();
}

}  // namespace calidra::platform
