// The contact sheet of a world: each picture once, scaled down by a box filter, only what its node shows.
#include <fstream>

#include "ContactSheet.h"
#include "TestSupport.h"
#include "content/LocationFile.h"
#include "graphics/GlyphGrid.h"
#include "state/NodeTypes.h"

namespace velmora {
namespace {

std::string Node(const char* picture, int id, NodeType type) {
  return " NodeRecord { \"" + std::string(picture) + "\"; " + std::to_string(id) + "; " +
         std::to_string(static_cast<int>(type)) + "; }\n";
}

void WriteLocation(const test::TempDir& dir, const std::string& name, const std::string& nodes) {
  std::ofstream(dir.File(name)) << "xof 0303txt 0032\n"
                                << LocationTemplatesText() << "LocationRecord { \"" << name << "\"; \"\";\n"
                                << nodes << "}\n";
}

TEST(ContactSheetTest, EachPictureOnceAsItsNodeShowsItScaledByABoxFilter) {
  test::TempDir dir;
  constexpr uint32_t kLeft = 0xFF2080C0u, kRight = 0xFFC04020u, kHidden = 0xFFFF00FFu;
  // A panorama twice as wide as its tile: its halves stay apart, pixel for pixel.
  test::WriteDdsArgb(dir.File("wide.dds"), 2700, 416, [](uint32_t x, uint32_t) { return x < 1350 ? kLeft : kRight; });
  // A close-up: black, then white from column 512, and beyond the 1025 x 770 its node shows, what must not show.
  test::WriteDdsArgb(dir.File("close.dds"), 2048, 800, [](uint32_t x, uint32_t y) {
    return x > 1024 || y > 769 ? kHidden : x < 512 ? 0xFF000000u : 0xFFFFFFFFu;
  });
  test::WriteDdsArgb(dir.File(glyphs::kFontFile), glyphs::kPictureWidth, glyphs::kPictureHeight,
                     [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
  WriteLocation(dir, "Garden.X",
                Node("wide.dds", 1, NodeType::Panorama) + Node("close.dds", 2, NodeType::Fixed) +
                    Node("close.dds", 3, NodeType::Fixed));
  WriteLocation(dir, "Yard.X", Node("wide.dds", 1, NodeType::Panorama) + Node("gone.jpg", 5, NodeType::Counters));

  const ContactSheet sheet = MakeContactSheet(dir.path.string());
  ASSERT_EQ(sheet.tiles.size(), 2u);
  EXPECT_EQ(sheet.problems, std::vector<std::string>{"Yard.X node 5: picture \"gone.jpg\" is missing or unreadable"});
  const SheetTile &wide = sheet.tiles[0], &close = sheet.tiles[1];
  EXPECT_EQ(wide.picture, "wide.dds");
  EXPECT_EQ(wide.nodes, (std::vector<std::string>{"Garden.X node 1", "Yard.X node 1"}));
  EXPECT_EQ(close.picture, "close.dds");
  EXPECT_EQ(close.nodes, (std::vector<std::string>{"Garden.X node 2", "Garden.X node 3"}));
  ASSERT_EQ(wide.width, kSheetPanoramaWidth);
  ASSERT_EQ(wide.height, 208);
  ASSERT_EQ(close.width, kSheetCloseUpWidth);
  ASSERT_EQ(close.height, 308);  // 770 rows, not 800
  const PixelBuffer& px = sheet.pixels;
  auto at = [&px](const SheetTile& t, int x, int y) {
    return px.At(static_cast<uint32_t>(t.left + x), static_cast<uint32_t>(t.top + y));
  };
  int wrong = 0;
  for (int y = 0; y < wide.height; ++y)
    for (int x = 0; x < wide.width; ++x) wrong += at(wide, x, y) != (x < 675 ? kLeft : kRight);
  // 2.5 columns a pixel: pixel 204 covers two black columns and half a white one, a fifth of white's light.
  for (int y = 0; y < close.height; ++y)
    for (int x = 0; x < close.width; ++x)
      if (x != 204) wrong += at(close, x, y) != (x < 204 ? 0xFF000000u : 0xFFFFFFFFu);
  EXPECT_EQ(wrong, 0);
  for (int y : {0, close.height - 1}) {
    const uint32_t mixed = at(close, 204, y);
    EXPECT_EQ(mixed, 0xFF000000u | (mixed & 0xFF) * 0x010101u);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 124, 1);  // in linear light; an average of the bytes would be 51
  }
}

}  // namespace
}  // namespace velmora
