#pragma once

#include <memory>

#include "core/app_handle.hpp"
#include "platform/shell.hpp"

namespace calidra::core {

// The running shell as the back end emits through it.
class ShellAppHandle final : public AppHandle {
  public:
    explicit ShellAppHandle(std::shared_ptr<platform::Shell> shell) : shell_(std::move(shell)) {}

    void emit(std::string_view event, std::string payload_json) override {
        shell_->emit(event, std::move(payload_json));
    }

  private:
    std::shared_ptr<platform::Shell> shell_;
};

}  // namespace calidra::core
