// The Windows icon file, read back the way Windows reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Icon.h"

namespace world {
namespace {

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
  return v;
}

TEST(IconTest, IcoHoldsEverySizeUpTo256AsTheDrawnPixelsBottomRowFirst) {
  const std::string ico = IcoBytes();
  ASSERT_EQ(Le(ico, 2, 2), 1u);  // an icon, not a cursor
  const uint32_t count = Le(ico, 4, 2);
  const int expected[] = {16, 24, 32, 48, 64, 128, 256};
  ASSERT_EQ(count, std::size(expected));
  size_t next = 6 + 16 * count;  // the pictures follow the directory back to back, to the file's end
  for (uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(expected[i]);
    const size_t entry = 6 + 16 * i;
    const uint32_t n = static_cast<uint32_t>(expected[i]);
    EXPECT_EQ(Le(ico, entry, 1), n % 256);  // 256 is written as 0
    EXPECT_EQ(Le(ico, entry + 6, 2), 32u);
    const uint32_t bytes = Le(ico, entry + 8, 4), at = Le(ico, entry + 12, 4);
    ASSERT_EQ(at, next);
    next += bytes;
    ASSERT_LE(next, ico.size());
    EXPECT_EQ(Le(ico, at + 4, 4), n);
    EXPECT_EQ(Le(ico, at + 8, 4), 2 * n);  // colours and mask
    const velmora::PixelBuffer px = DrawIcon(expected[i]);
    const size_t colours = at + 40, mask = colours + n * n * 4, maskPitch = (n + 31) / 32 * 4;
    for (uint32_t y = 0; y < n; ++y)
      for (uint32_t x = 0; x < n; ++x) {
        const uint32_t fileRow = n - 1 - y;
        ASSERT_EQ(Le(ico, colours + (fileRow * n + x) * 4, 4), px.At(x, y)) << x << "," << y;
        const bool masked = Le(ico, mask + fileRow * maskPitch + x / 8, 1) & (0x80u >> (x % 8));
        ASSERT_EQ(masked, px.At(x, y) >> 24 == 0) << x << "," << y;
      }
  }
  EXPECT_EQ(next, ico.size());
  // The rounded corner is transparent and masked, the middle opaque.
  const velmora::PixelBuffer px = DrawIcon(32);
  EXPECT_EQ(px.At(0, 0) >> 24, 0u);
  EXPECT_EQ(px.At(16, 16) >> 24, 255u);
}

}  // namespace
}  // namespace world
