#pragma once

// Where this system declares the Berkeley socket calls that the shared socket code uses.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/windows/winsock.hpp"

namespace calidra::platform {

using SystemSocket = SOCKET;
using windows::throw_last_socket_error;

}  // namespace calidra::platform
