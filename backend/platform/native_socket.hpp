#pragma once

#include "platform/loopback_sockets.hpp"

namespace calidra::platform {

// Each platform layer closes its own kind of socket handle; nothing happens for kNoSocket.
void close_native_socket(NativeSocket handle) noexcept;

}  // namespace calidra::platform
