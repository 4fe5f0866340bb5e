#pragma once

#include <cstddef>

namespace kalvoran {

// Zero-filled memory for a large store that lives long and fills from the
// front, such as the log's text. Where the system offers it, the block is
// backed by huge pages: touching fresh memory then costs one fault per
// 2 MiB instead of one per 4 KiB, which in a store that grows with every
// line costs more than copying the bytes; but the whole 2 MiB is taken at
// once. Where huge pages are not offered or not wanted, it is plain memory,
// paid for page by page as it is touched.
class LargeBlock final {
 public:
  // The size that blocks are rounded up to, so that a huge page fits.
  static constexpr std::size_t GRANULE = std::size_t{2} << 20;

  // Whether the block asks for huge pages.
  enum class Pages { Small, Huge };

  // Throws std::bad_alloc when the system has no memory for it.
  LargeBlock(std::size_t bytes, Pages pages);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  // For tests: called with the bytes asked for before each block is taken;
  // a check that throws std::bad_alloc fails the allocation as a system
  // short of memory would. nullptr (the default) checks nothing.
  using AllocationCheck = void (*)(std::size_t bytes);
  static void SetAllocationCheck(AllocationCheck check);

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  // The size to take for bytes: whole granules, at least one. Throws
  // std::bad_alloc when that many bytes and a granule more for aligning
  // cannot be counted, or when the allocation check says so.
  static std::size_t SizeToTake(std::size_t bytes);
  void Release() noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kalvoran
