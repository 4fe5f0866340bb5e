#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace kalvoran {
namespace {

constexpr std::size_t kGranule = LargeBlock::GRANULE;

// Sizes round up to whole granules, on an aligned start where huge pages
// may back them (a huge page needs both), and every byte of the block is
// usable and zero at first.
TEST(LargeBlock, RoundsUpToAlignedGranulesOfZeros) {
  const struct {
    std::size_t asked;
    std::size_t size;
  } cases[] = {{0, kGranule}, {1, kGranule}, {kGranule, kGranule}, {kGranule + 1, 2 * kGranule}};
  for (const LargeBlock::Pages pages : {LargeBlock::Pages::Small, LargeBlock::Pages::Huge}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.asked << (pages == LargeBlock::Pages::Huge ? " huge" : " small"));
      const LargeBlock block(c.asked, pages);
      ASSERT_EQ(block.Size(), c.size);
#ifndef _WIN32
      // Windows gives plain pages, which need no aligned start.
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Data()) % kGranule, 0u);
#endif
      EXPECT_EQ(block.Data()[0], 0);
      EXPECT_EQ(block.Data()[block.Size() - 1], 0);
      block.Data()[0] = 'a';
      block.Data()[block.Size() - 1] = 'z';
      EXPECT_EQ(block.Data()[0], 'a');
      EXPECT_EQ(block.Data()[block.Size() - 1], 'z');
    }
  }
}

TEST(LargeBlock, MovesHandOverTheMemory) {
  LargeBlock first(1, LargeBlock::Pages::Huge);
  first.Data()[5] = 'x';
  char* const memory = first.Data();
  LargeBlock second(std::move(first));
  EXPECT_EQ(first.Data(), nullptr);
  EXPECT_EQ(first.Size(), 0u);
  EXPECT_EQ(second.Data(), memory);
  EXPECT_EQ(second.Data()[5], 'x');

  LargeBlock third(1, LargeBlock::Pages::Small);
  third = std::move(second);
  EXPECT_EQ(third.Data(), memory);
  EXPECT_EQ(second.Data(), nullptr);
}

TEST(LargeBlock, AnImpossibleSizeThrowsBadAlloc) {
  EXPECT_THROW(LargeBlock(SIZE_MAX - 1, LargeBlock::Pages::Huge), std::bad_alloc);
}

}  // namespace
}  // namespace kalvoran
