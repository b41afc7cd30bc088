// The process's resident memory, and giving unused heap pages back to the system.
#pragma once

#include <cstdint>

namespace platform {

// Resident bytes of the process (/proc/self/statm); 0 when it can't be read.
uint64_t WorkingSetBytes();
// Virtual bytes of the process; 0 when it can't be read.
uint64_t VirtualMemoryBytes();
// Returns the heap's free pages to the system (malloc_trim); the result is not reported.
void TrimWorkingSet();

} // namespace platform
