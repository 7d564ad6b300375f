#include "platform/descriptor_limit.hpp"

namespace calidra::platform {

// Sockets are kernel handles here, with no per-process limit below the system's own.
void raise_descriptor_limit() {}

}  // namespace calidra::platform
