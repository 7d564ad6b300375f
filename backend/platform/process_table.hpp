#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace calidra::platform {

struct RunningProcess {
    std::uint32_t pid = 0;
    // The executable's file name, e.g. "Calidra.SensorBridge".
    std::string name;
};

// The system's list of processes and the means to end one; tests substitute a table of
// their own so that parallel runs never end each other's processes.
class ProcessTable {
  public:
    virtual ~ProcessTable() = default;

    // A fresh list of every running process except this one.
    virtual std::vector<RunningProcess> running_processes() const = 0;

    // Asks the system to end the process at once; a refusal (no right to, already gone) is
    // not reported.
    virtual void terminate(std::uint32_t pid) = 0;
};

std::unique_ptr<ProcessTable> make_process_table();

}  // namespace calidra::platform
