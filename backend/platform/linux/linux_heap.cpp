#include <malloc.h>

#include "platform/heap.hpp"

namespace calidra::platform {

void release_free_heap_memory() {
    ::malloc_trim(0);
}

}  // namespace calidra::platform
