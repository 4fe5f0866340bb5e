#pragma once

#include <cstddef>

namespace kalvoran::testing {

// Array allocations of at least minimumSize bytes are counted from here on,
// and the failAt-th of them (counted from 1; 0 never) throws std::bad_alloc.
// The run's I/O buffers are the only such allocations.
void ArmLargeAllocationFailure(std::size_t minimumSize, int failAt);
void DisarmLargeAllocationFailure();
int LargeAllocations();

}  // namespace kalvoran::testing
