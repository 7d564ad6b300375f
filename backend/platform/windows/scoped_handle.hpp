/*
 * Owns one kernel handle and closes it when destroyed or assigned over. It moves but never copies,
 * and a moved-from object holds null, so each handle has one owner and one close.
 */
#pragma once

#include <windows.h>

namespace calidra::platform::windows {

// Closes a kernel handle when it goes; null and INVALID_HANDLE_VALUE both mean none.
class ScopedHandle {
  public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = nullptr;
    }
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { close(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

  private:
    // Resets to null even when nothing was closed, so INVALID_HANDLE_VALUE is dropped without
    // CloseHandle and a second close() does nothing.
    void close() {
        if (*this) CloseHandle(handle_);
        handle_ = nullptr;
    }

    HANDLE handle_ = nullptr;
};

}  // namespace calidra::platform::windows
