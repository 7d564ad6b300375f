#pragma once

#include <objbase.h>

namespace calidra::platform::windows {

// COM on the calling thread for as long as the object lives. Shell execution may hand a
// file or address to shell extensions, which expect it.
class ComApartment {
  public:
    ComApartment()
        : initialized_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialized_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool initialized_;
};

}  // namespace calidra::platform::windows
