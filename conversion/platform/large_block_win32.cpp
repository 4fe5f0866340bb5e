#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <new>

#include "large_block.h"

namespace kalvoran {

// Large pages on Windows need a privilege that ordinary users lack, so the
// block is committed memory of ordinary pages, rounded like elsewhere.
LargeBlock::LargeBlock(std::size_t bytes, Pages) {
  const std::size_t size = SizeToTake(bytes);
  void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!block) throw std::bad_alloc();
  data_ = static_cast<char*>(block);
  size_ = size;
}

void LargeBlock::Release() noexcept {
  if (data_) ::VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace kalvoran
