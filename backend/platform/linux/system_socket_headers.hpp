#pragma once

// Where this system declares the Berkeley socket calls that the shared socket code uses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace calidra::platform {

using SystemSocket = int;

// Reports the failed call's errno as std::system_error.
[[noreturn]] void throw_last_socket_error();

}  // namespace calidra::platform
