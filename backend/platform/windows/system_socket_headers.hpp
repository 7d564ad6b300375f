#pragma once

// Where this system declares the Berkeley socket calls that the shared socket code uses.
#include <winsock2.h>
#include <ws2tcpip.h>

namespace calidra::platform {

using SystemSocket = SOCKET;

}  // namespace calidra::platform
