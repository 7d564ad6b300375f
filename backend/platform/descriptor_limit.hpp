#pragma once

namespace calidra::platform {

// Raises the process's soft limit of open descriptors to its hard limit, once at start:
// a desktop's default soft limit (1024) is what a local client could exhaust, and then
// neither the browser shell nor the bridge's connection could open a socket. Does nothing
// where there is no such limit (Windows sockets are handles without one).
void raise_descriptor_limit();

}  // namespace calidra::platform
