/*
 * Starts Winsock once per process and raises Winsock errors as exceptions.
 */
#include "platform/windows/winsock.hpp"

#include <system_error>

namespace calidra::platform::windows {

void start_winsock() {
    // Runs WSAStartup once, thread-safely; a failed result is rethrown by every call.
    static const int error = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (error != 0) throw std::system_error(error, std::system_category());
}

void throw_last_socket_error() {
    throw std::system_error(WSAGetLastError(), std::system_category());
}

}  // namespace calidra::platform::windows
