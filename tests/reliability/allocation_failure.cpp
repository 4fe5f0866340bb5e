#include "allocation_failure.h"

#include <cstdlib>
#include <new>

namespace kalvoran::testing {
namespace {

std::size_t bufferSize_ = 0;  // 0: not armed
int failAt_ = 0;
int bufferAllocations_ = 0;

}  // namespace

void ArmBufferAllocationFailure(std::size_t bufferSize, int failAt) {
  bufferSize_ = bufferSize;
  failAt_ = failAt;
  bufferAllocations_ = 0;
}

void DisarmBufferAllocationFailure() { bufferSize_ = 0; }

int BufferAllocations() { return bufferAllocations_; }

}  // namespace kalvoran::testing

// Replaced together, so that every array goes through malloc and free.
void* operator new[](std::size_t size) {
  using namespace kalvoran::testing;
  if (bufferSize_ > 0 && size == bufferSize_ && ++bufferAllocations_ == failAt_) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
