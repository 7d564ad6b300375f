#include <sys/resource.h>

#include "platform/descriptor_limit.hpp"

namespace calidra::platform {

// Programs the monitor launches inherit the raised limit; the bridge opens few descriptors
// and waits on them with poll, so descriptors above 1024 do it no harm.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace calidra::platform
