#pragma once

namespace calidra::platform {

// Hands the heap's free memory back to the system. The allocator keeps what a burst of
// large allocations left behind for the life of the process otherwise; where the system
// offers no way to do this, nothing happens.
void release_free_heap_memory();

}  // namespace calidra::platform
