#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "large_block.h"

namespace kalvoran {

// A huge page needs a 2 MiB aligned start: a granule more is mapped, and
// what lies before and after the aligned block is given back at once.
LargeBlock::LargeBlock(std::size_t bytes, Pages pages) {
  const std::size_t size = SizeToTake(bytes);
  void* mapped =
      ::mmap(nullptr, size + GRANULE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + GRANULE - 1) & ~std::uintptr_t{GRANULE - 1};
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size + GRANULE;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  data_ = reinterpret_cast<char*>(aligned);
  size_ = size;
#ifdef MADV_HUGEPAGE
  // Only a hint: where huge pages are off or none is free, small ones serve.
  if (pages == Pages::Huge) ::madvise(data_, size_, MADV_HUGEPAGE);
#else
  static_cast<void>(pages);
#endif
}

void LargeBlock::Release() noexcept {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace kalvoran
