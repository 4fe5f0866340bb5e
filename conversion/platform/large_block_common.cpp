/*
 * Sizes and moves blocks without system calls; the platform constructors call SizeToTake before
 * taking memory, and Release gives it back. A moved-from block is left null and empty, so its
 * destructor frees nothing.
 */
#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "large_block.h"

namespace kalvoran {
namespace {

std::atomic<LargeBlock::AllocationCheck> allocationCheck{nullptr};

}  // namespace

void LargeBlock::SetAllocationCheck(AllocationCheck check) { allocationCheck = check; }

std::size_t LargeBlock::SizeToTake(std::size_t bytes) {
  if (const AllocationCheck check = allocationCheck) check(bytes);
  // Dividing before rounding up cannot wrap: 1 byte gives 1 granule, 2 MiB + 1 gives 2.
  const std::size_t granules = bytes / GRANULE + (bytes % GRANULE != 0);
  if (granules >= SIZE_MAX / GRANULE - 1) throw std::bad_alloc();
  return (granules == 0 ? 1 : granules) * GRANULE;
}

LargeBlock::~LargeBlock() { Release(); }

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace kalvoran
