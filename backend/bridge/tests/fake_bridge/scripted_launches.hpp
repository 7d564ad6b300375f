#pragma once

#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/tests/fake_bridge/fake_bridge_installation.hpp"
#include "platform/bridge_launcher.hpp"
#include "platform/process_table.hpp"

namespace calidra::bridge::testing {

// A process table of the test's own: it lists what the test put in it and records the
// terminations asked for, so that parallel tests never end each other's bridges.
class FakeProcessTable final : public platform::ProcessTable {
  public:
    explicit FakeProcessTable(std::vector<platform::RunningProcess> processes = {})
        : processes_(std::move(processes)) {}

    std::vector<platform::RunningProcess> running_processes() const override { return processes_; }
    void terminate(std::uint32_t pid) override {
        std::lock_guard lock(mutex_);
        terminated_.push_back(pid);
    }
    std::vector<std::uint32_t> terminated() const {
        std::lock_guard lock(mutex_);
        return terminated_;
    }

  private:
    std::vector<platform::RunningProcess> processes_;
    mutable std::mutex mutex_;
    std::vector<std::uint32_t> terminated_;
};

// The system's launcher, elevating where that asks nobody: under wine "runas" raises no
// prompt, while pkexec would.
inline std::unique_ptr<platform::BridgeLauncher> make_promptless_launcher() {
    return platform::make_bridge_launcher(CALIDRA_PROMPTLESS_ELEVATION);
}

// Launches the installed fake bridge for real (elevated only where nobody is asked), playing the
// scenario planned for each launch in turn; the last plan repeats. A plan without a
// scenario refuses that launch the way a cancelled elevation prompt does.
class ScriptedLauncher final : public platform::BridgeLauncher {
  public:
    static constexpr long kRefusedCode = 1223;

    ScriptedLauncher(const FakeBridgeInstallation& bridge,
                     std::vector<std::optional<std::string>> plans)
        : bridge_(bridge), plans_(std::move(plans)) {}

    platform::LaunchResult launch(const std::string& file, const std::string& parameters) override {
        std::optional<std::string> plan;
        {
            std::lock_guard lock(mutex_);
            plan = plans_.at(std::min(parameters_.size(), plans_.size() - 1));
            parameters_.push_back(parameters);
        }
        if (!plan) return {nullptr, kRefusedCode};
        std::ofstream(bridge_.scenario_file(), std::ios::trunc) << *plan;
        return real_->launch(file, parameters);
    }

    // The parameters of every launch so far, refused ones included.
    std::vector<std::string> launches() const {
        std::lock_guard lock(mutex_);
        return parameters_;
    }

  private:
    const FakeBridgeInstallation& bridge_;
    std::vector<std::optional<std::string>> plans_;
    std::unique_ptr<platform::BridgeLauncher> real_ = make_promptless_launcher();
    mutable std::mutex mutex_;
    std::vector<std::string> parameters_;
};

}  // namespace calidra::bridge::testing
