#pragma once

#include <winsock2.h>

namespace calidra::platform::windows {

// Starts Winsock once for the whole process, before the first socket; it stays started
// until the process ends. Throws std::system_error when it cannot start.
void start_winsock();

// Throws std::system_error with the calling thread's last Winsock error.
[[noreturn]] void throw_last_socket_error();

}  // namespace calidra::platform::windows
