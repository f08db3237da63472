// The game's own font and the short messages drawn with it in the bottom bar.
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "graphics/Font.h"
#include "ui/Notice.h"

namespace velmora {
namespace {

using namespace glyphs;

// A font whose 'A' is a solid block, whose 'B' is half covered and whose '?' covers only its top-left pixel; every
// other glyph is empty.
struct FontWorld : test::DeviceFixture {
  test::TempDir dir;
  test::ScopedCwd cwd{dir.path};
  FontWorld(int32_t width = kPictureWidth, int32_t height = kPictureHeight) {
    test::WriteDdsArgb(
        kFontFile, static_cast<uint32_t>(width), static_cast<uint32_t>(height), [](uint32_t x, uint32_t y) {
          const int32_t cell = static_cast<int32_t>(y) / kCellHeight * kColumns + static_cast<int32_t>(x) / kCellWidth;
          const bool corner = x % kCellWidth == 0 && y % kCellHeight == 0;
          if (cell == CellOf('A')) return 0xFFFFFFFFu;
          if (cell == CellOf('B')) return 0x80FFFFFFu;
          if (cell == CellOf('?') && corner) return 0xFFFFFFFFu;
          return 0x00FFFFFFu;
        });
    device->Clear(0xFF000000u);
  }
};

TEST(FontTest, EachCharacterIsItsGlyphsCellAtTheLinesPlaceInTheInkGiven) {
  FontWorld w;
  Font font(w.device.get());
  ASSERT_TRUE(font.Loaded());
  font.Draw("A B\x01", 100, 200, 255, 0x40C020);
  EXPECT_EQ(Font::Width("A B\x01"), 4 * kCellWidth);
  // 'A' fills its cell exactly, in the ink; nothing outside it.
  EXPECT_EQ(w.Pixel(100, 200), 0xFF40C020u);
  EXPECT_EQ(w.Pixel(100 + kCellWidth - 1, 200 + kCellHeight - 1), 0xFF40C020u);
  EXPECT_EQ(w.Pixel(99, 200), 0xFF000000u);
  EXPECT_EQ(w.Pixel(100, 199), 0xFF000000u);
  EXPECT_EQ(w.Pixel(100, 200 + kCellHeight), 0xFF000000u);
  EXPECT_EQ(w.Pixel(100 + kCellWidth, 205), 0xFF000000u);  // the space
  // 'B', half covered, blends half the ink over the black.
  const uint32_t b = w.Pixel(100 + 2 * kCellWidth + 3, 205);
  EXPECT_NEAR(static_cast<int>(b >> 8 & 0xFF), 0xC0 / 2, 2) << std::hex << b;
  // A character the font lacks shows as '?'.
  EXPECT_EQ(w.Pixel(100 + 3 * kCellWidth, 200), 0xFF40C020u);
  EXPECT_EQ(w.Pixel(100 + 3 * kCellWidth + 1, 200), 0xFF000000u);
  // Blending is left off, as every translucent drawing leaves it.
  EXPECT_EQ(w.device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
}

TEST(FontTest, AFontPictureOfAnotherSizeOrNoneDrawsNothing) {
  for (int32_t width : {kPictureWidth + 1, 0}) {
    FontWorld w(width == 0 ? 16 : width, kPictureHeight);
    if (width == 0) std::filesystem::remove(kFontFile);
    Font font(w.device.get());
    EXPECT_FALSE(font.Loaded());
    font.Draw("AAAA", 100, 200, 255);
    EXPECT_EQ(w.Pixel(100, 200), 0xFF000000u);
  }
}

// Centred in the bar below the view for a second and a half, then fading for half a second, then gone.
// A line kept as a picture and laid over the frame gives the bytes drawing it glyph by glyph gives, over any
// picture, in any ink; a longer line, then a shorter one, reuse its picture.
TEST(FontTest, ALineKeptAsAPictureIsTheLineDrawnGlyphByGlyph) {
  FontWorld w;
  // Every coverage, not only the blocks: alpha down the rows, and across the cells.
  test::WriteDdsArgb(kFontFile, kPictureWidth, kPictureHeight,
                     [](uint32_t x, uint32_t y) { return ((x * 37 + y * 11) & 255) << 24 | 0xFFFFFFu; });
  Font font(w.device.get());
  ASSERT_TRUE(font.Loaded());
  auto under = [&] {
    PixelBuffer& px = w.device->BackBuffer().Pixels();
    for (uint32_t y = 30; y < 70; ++y)
      for (uint32_t x = 0; x < 1024; ++x) px.Row(y)[x] = 0xFF000000u | x * y << 4 | y;
  };
  auto frame = [&] {
    const PixelBuffer& px = w.device->BackBuffer().Pixels();
    return std::vector<uint32_t>(px.Data(), px.Data() + px.Pitch() * px.Height());
  };
  TextImage kept;
  for (const auto& [text, alpha, rgb] : {std::tuple{"Ab c~?", 200, 0x40A0FFu},
                                         std::tuple{"a longer line, then", 255, 0u}, std::tuple{"x", 90, 0xFFFFFFu}}) {
    SCOPED_TRACE(text);
    under();
    font.Draw(text, 13, 41, static_cast<uint8_t>(alpha), rgb);
    const std::vector<uint32_t> drawn = frame();
    under();
    kept.Set(font, text, static_cast<uint8_t>(alpha), rgb);
    kept.Draw(*w.device, 13, 41);
    EXPECT_TRUE(frame() == drawn);
    under();
    EXPECT_FALSE(frame() == drawn);  // the line showed
  }
}

TEST(NoticeTest, ShowsInTheBottomBarThenFadesAndGoes) {
  FontWorld w;
  Notice notice(w.device.get());
  notice.Show("AA", 5000);
  const int32_t left = (screen::kWidth - 2 * kCellWidth) / 2;
  ASSERT_GE(Notice::kTop, screen::kBarTop);
  ASSERT_LE(Notice::kTop + kCellHeight, screen::kHeight);
  struct Case {
    uint32_t at;
    int green;  // of the ink's 0xE0 at the text's middle
    const char* text;
  };
  for (const Case& c : {Case{5000, 0xE0, "AA"}, Case{6499, 0xE0, "AA"}, Case{6750, 0xE0 / 2, "AA"}, Case{6999, 0, "AA"},
                        Case{7000, 0, ""}, Case{9000, 0, ""}}) {
    SCOPED_TRACE(c.at);
    w.device->Clear(0xFF000000u);
    notice.Draw(c.at);
    EXPECT_NEAR(static_cast<int>(w.Pixel(static_cast<uint32_t>(left + kCellWidth), Notice::kTop + 5) >> 8 & 0xFF),
                c.green, 2);
    EXPECT_EQ(w.Pixel(static_cast<uint32_t>(left - 1), Notice::kTop + 5), 0xFF000000u);
    EXPECT_EQ(notice.Text(c.at), c.text);
  }
  notice.Show("B", 9000);  // a new message replaces the old at once
  EXPECT_EQ(notice.Text(9001), "B");
}

}  // namespace
}  // namespace velmora
