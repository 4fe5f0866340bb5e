#pragma once

#include <cstddef>

namespace kalvoran::testing {

// Large blocks of at least bufferSize bytes are counted from here on, and
// the failAt-th of them (counted from 1; 0 never) throws std::bad_alloc.
// The run takes its I/O buffers this way.
void ArmBufferAllocationFailure(std::size_t bufferSize, int failAt);
void DisarmBufferAllocationFailure();
int BufferAllocations();

}  // namespace kalvoran::testing
