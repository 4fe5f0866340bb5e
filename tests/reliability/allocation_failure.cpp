/*
 * Makes a chosen large allocation throw through a check installed in LargeBlock. Arming restarts
 * the count; disarming removes the check but keeps the count readable.
 */
#include "allocation_failure.h"

#include <new>

#include "platform/large_block.h"

namespace kalvoran::testing {
namespace {

std::size_t bufferSize_ = 0;  // 0: not armed
int failAt_ = 0;
int bufferAllocations_ = 0;

void CountBufferAllocation(std::size_t bytes) {
  // Smaller requests do not advance the count, and with failAt 2 only the second large one throws.
  if (bufferSize_ > 0 && bytes >= bufferSize_ && ++bufferAllocations_ == failAt_) {
    throw std::bad_alloc();
  }
}

}  // namespace

void ArmBufferAllocationFailure(std::size_t bufferSize, int failAt) {
  bufferSize_ = bufferSize;
  failAt_ = failAt;
  bufferAllocations_ = 0;
  LargeBlock::SetAllocationCheck(CountBufferAllocation);
}

void DisarmBufferAllocationFailure() {
  bufferSize_ = 0;
  LargeBlock::SetAllocationCheck(nullptr);
}

int BufferAllocations() { return bufferAllocations_; }

}  // namespace kalvoran::testing
