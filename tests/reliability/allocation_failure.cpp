#include "allocation_failure.h"

#include <cstdlib>
#include <new>

namespace kalvoran::testing {
namespace {

std::size_t minimumSize_ = 0;  // 0: not armed
int failAt_ = 0;
int largeAllocations_ = 0;

}  // namespace

void ArmLargeAllocationFailure(std::size_t minimumSize, int failAt) {
  minimumSize_ = minimumSize;
  failAt_ = failAt;
  largeAllocations_ = 0;
}

void DisarmLargeAllocationFailure() { minimumSize_ = 0; }

int LargeAllocations() { return largeAllocations_; }

}  // namespace kalvoran::testing

// Replaced together, so that every array goes through malloc and free.
void* operator new[](std::size_t size) {
  using namespace kalvoran::testing;
  if (minimumSize_ > 0 && size >= minimumSize_ && ++largeAllocations_ == failAt_) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
