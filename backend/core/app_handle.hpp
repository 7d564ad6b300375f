#pragma once

#include "platform/app_handle.hpp"

namespace calidra::core {

// The back end emits straight into the shell, which is the application's handle itself.
using platform::AppHandle;

}  // namespace calidra::core
