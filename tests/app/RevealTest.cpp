// Holding H outlines exactly where a click reaches each hotspot or piece, flat and in perspective, across the seam.
#include <algorithm>
#include <array>

#include "GameWorld.h"
#include "TestSupport.h"

namespace velmora {
namespace {

struct RevealWorld : test::GameWorld {
  void Frame() { Frames(1); }
  // What a click at (x, y) reaches: the hotspot's index, or -1.
  int Reached(int32_t x, int32_t y) { return HotspotAt(x, y); }
};

constexpr int32_t kTop = screen::kMenuButtonSize, kBottom = screen::kBarTop;

TEST(RevealTest, OutlinesFollowTheEdgesAClickFindsInBothViewsAndAcrossTheSeam) {
  // View 40 puts the picture's seam inside the screen; 512 shows node 7's two hotspots side by side.
  for (Projection projection : {Projection::Flat, Projection::Perspective})
    for (uint32_t view : {512u, 40u}) {
      SCOPED_TRACE(testing::Message() << (projection == Projection::Flat ? "flat " : "perspective ") << view);
      RevealWorld w;
      // Wide enough for the perspective view to warp it.
      test::WriteDdsArgb((w.dir.path / "room.dds").string(), 4096, 900,
                         [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 7 & 0xFF) << 8 | (y & 0xFF); });
      w.game->SetProjection(projection);
      w.game->Load(kStartFile, kStartNode, view);
      w.Frame();
      ASSERT_EQ(w.game->GetLocation()->View()->DrawsInPerspective(), projection == Projection::Perspective);
      const std::vector<uint32_t> plain = w.Snapshot();
      w.game->OnKey(VK_H);
      w.Frames(3);  // the first frame at a place warps, the second keeps its warp, the third shows what was kept
      const std::vector<Location::Outlined> outlined = w.game->GetLocation()->LastOutlined();
      ASSERT_FALSE(outlined.empty());
      auto nearCursor = [&](int32_t x, int32_t y) {
        for (const Location::Outlined& o : outlined)
          if (x >= o.x - 40 && x < o.x + 40 && y >= o.y - 40 && y < o.y + 40) return true;
        return false;
      };
      // What a click reaches at each pixel of the view, asked once.
      std::vector<int> reached(static_cast<size_t>(1024 * (kBottom - kTop)));
      for (int32_t y = kTop; y < kBottom; ++y)
        for (int32_t x = 0; x < 1024; ++x) reached[static_cast<size_t>((y - kTop) * 1024 + x)] = w.Reached(x, y);
      auto at = [&](int32_t x, int32_t y) { return reached[static_cast<size_t>((y - kTop) * 1024 + x)]; };
      const std::vector<uint32_t> shown = w.Snapshot();
      int edges = 0;
      for (int32_t y = kTop; y < kBottom; ++y)
        for (int32_t x = 0; x < 1024; ++x) {
          const int k = at(x, y);
          // Inside within two pixels of the edge: outlined; an outline pixel is always such a pixel.
          bool edge = false;
          for (int32_t d = 1; d <= 2 && k >= 0; ++d)
            for (const std::array<int32_t, 2> n :
                 {std::array<int32_t, 2>{x - d, y}, {x + d, y}, {x, y - d}, {x, y + d}})
              if (n[0] >= 0 && n[0] < 1024 && n[1] >= kTop && n[1] < kBottom && at(n[0], n[1]) != k) edge = true;
          if (nearCursor(x, y)) continue;
          const bool lit = shown[static_cast<size_t>(y * 1024 + x)] == Game::kRevealColour;
          if (edge) {
            ++edges;
            ASSERT_TRUE(lit) << x << "," << y;
          } else if (lit) {
            ASSERT_EQ(plain[y * 1024 + x], Game::kRevealColour) << x << "," << y;  // only the picture's own
          }
        }
      EXPECT_GT(edges, 400);
      // Just outside each edge, where a click reaches nothing, the dark rim that lets the outline read on any picture.
      int rims = 0;
      for (int32_t y = kTop + 1; y < kBottom - 1; ++y)
        for (int32_t x = 1; x < 1023; ++x) {
          if (at(x, y) >= 0 || nearCursor(x, y)) continue;
          if (at(x, y - 1) < 0 && at(x, y + 1) < 0 && at(x - 1, y) < 0 && at(x + 1, y) < 0) continue;
          if (plain[static_cast<size_t>(y * 1024 + x)] == 0xFF000000u) continue;  // the picture's own black
          ++rims;
          ASSERT_EQ(shown[static_cast<size_t>(y * 1024 + x)], 0xFF000000u) << x << "," << y;
        }
      EXPECT_GT(rims, 400);
      // Each outlined place carries its cursor at its middle, where a click reaches it.
      for (const Location::Outlined& o : outlined) {
        EXPECT_EQ(w.Reached(o.x, o.y), o.index);
        EXPECT_EQ(o.cursor, CursorForward);
      }
      // Let go, the frame is the view alone again; with the setting off, holding shows nothing.
      w.game->OnKeyUp(VK_H);
      w.Frame();
      EXPECT_TRUE(w.Snapshot() == plain);
      w.game->SetRevealAllowed(false);
      w.game->OnKey(VK_H);
      w.Frame();
      EXPECT_FALSE(w.game->RevealShown());
      EXPECT_TRUE(w.Snapshot() == plain);
    }
}

TEST(RevealTest, EachCursorIsCentredOnItsPlaceAndShownWholeBelowTheMenuRow) {
  RevealWorld w;
  // Two more hotspots: a sliver along the screen's left edge and one whose visible part is a sliver above the bar;
  // their cursors centred on them would stand half off the screen and across the bar.
  test::WriteSmallWorld(w.dir.path,
                        "  HotspotRecord { 0; \"\"; \"\"; \"\"; 8; 1000; \"\"; 0; 0; 0; 300; 400; 2; 3; 0; 0; }\n"
                        "  HotspotRecord { 0; \"\"; \"\"; \"\"; 8; 1000; \"\"; 0; 0; 600; 735; 760; 700; 3; 0; 0; }\n");
  w.game->Load(kStartFile, kStartNode, 512);
  w.game->OnKey(VK_H);
  w.Frames(2);
  const std::vector<Location::Outlined> outlined = w.game->GetLocation()->LastOutlined();
  ASSERT_EQ(outlined.size(), 4u);
  const std::vector<uint32_t> shown = w.Snapshot();
  // The cursors are the test world's white triangles (36 pixels each): find each one's box round its place.
  for (const Location::Outlined& o : outlined) {
    SCOPED_TRACE(testing::Message() << "place at " << o.x << "," << o.y);
    int32_t left = 1024, right = -1, top = 768, bottom = -1, count = 0;
    for (int32_t y = std::max(0, o.y - 20); y < std::min(768, o.y + 20); ++y)
      for (int32_t x = std::max(0, o.x - 20); x < std::min(1024, o.x + 20); ++x)
        if (shown[static_cast<size_t>(y * 1024 + x)] == 0xFFFFFFFFu) {
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
          ++count;
        }
    EXPECT_EQ(count, 36) << "the whole cursor";
    EXPECT_GE(top, kTop) << "below the menu row";
    EXPECT_LT(bottom, kBottom) << "above the bar";
    if (o.x >= 4) {
      EXPECT_NEAR((left + right + 1) / 2.0, o.x, 1.0) << "centred across";
    }
    if (o.y + 4 <= kBottom) {
      EXPECT_NEAR((top + bottom + 1) / 2.0, o.y, 1.0) << "centred down";
    }
  }
}

TEST(RevealTest, HiddenWhileTheViewTurnsAndBackWhereItComesToRest) {
  RevealWorld w;
  test::WriteDdsArgb((w.dir.path / "room.dds").string(), 4096, 900,
                     [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 7 & 0xFF) << 8 | (y & 0xFF); });
  w.game->SetProjection(Projection::Perspective);
  w.game->Load(kStartFile, kStartNode, 512);
  w.game->OnKey(VK_H);
  auto lit = [&] {
    const std::vector<uint32_t> f = w.Snapshot();
    return std::count(f.begin(), f.end(), Game::kRevealColour);
  };
  w.Frames(3);
  EXPECT_GT(lit(), 400);
  w.game->OnKey(VK_RIGHT);
  w.Frames(3);
  ASSERT_TRUE(w.game->GetLocation()->View()->IsTurning());
  EXPECT_EQ(lit(), 0);
  EXPECT_TRUE(w.game->GetLocation()->LastOutlined().empty());
  w.game->OnKeyUp(VK_RIGHT);
  w.Frames(1);
  EXPECT_GT(lit(), 400);  // at once, where the view now is
  EXPECT_NE(w.game->GetLocation()->View()->Position(), 512.0f);
}

}  // namespace
}  // namespace velmora
