#include <signal.h>
#include <unistd.h>

#include "platform/linux/proc_processes.hpp"
#include "platform/process_table.hpp"

namespace calidra::platform {
namespace {

class LinuxProcessTable final : public ProcessTable {
  public:
    std::vector<RunningProcess> running_processes() const override {
        const auto own_pid = static_cast<std::uint32_t>(getpid());
        std::vector<RunningProcess> processes;
        for (const auto pid : linux_proc::process_ids(kProcfsRoot)) {
            if (pid == own_pid) continue;
            auto name = linux_proc::executable_name(kProcfsRoot, pid);
            if (!name.empty()) processes.push_back({pid, std::move(name)});
        }
        return processes;
    }

    // Like ending a task on Windows: no chance to linger, the next launch follows at once.
    void terminate(std::uint32_t pid) override { kill(static_cast<pid_t>(pid), SIGKILL); }

  private:
    static constexpr const char* kProcfsRoot = "/proc";
};

}  // namespace

std::unique_ptr<ProcessTable> make_process_table() {
    return std::make_unique<LinuxProcessTable>();
}

}  // namespace calidra::platform
