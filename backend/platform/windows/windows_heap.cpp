/*
 * Compacts the process's default heap, ignoring the size it reports.
 */
#include <windows.h>

#include "platform/heap.hpp"

namespace calidra::platform {

void release_free_heap_memory() {
    ::HeapCompact(::GetProcessHeap(), 0);
}

}  // namespace calidra::platform
