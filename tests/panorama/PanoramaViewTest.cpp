#include <cstdlib>
#include <functional>

#include "TestSupport.h"
#include "panorama/PanoramaView.h"
#include "panorama/Warp.h"

namespace velmora {
namespace {

using test::DeviceFixture;
using test::ManualClock;
using test::TempDir;

// Every column has its own colour and every row its own blue, so any copied pixel names its source.
uint32_t Coded(uint32_t x, uint32_t y) { return 0xFF000000u | (x << 12) | (y & 0xFFF); }
uint32_t ColumnAt(uint32_t pixel) { return (pixel >> 12) & 0xFFF; }

struct PanoramaFixture : DeviceFixture {
  TempDir dir;
  std::unique_ptr<PanoramaView> view;
  explicit PanoramaFixture(uint32_t width = 4096) {
    test::WriteDdsArgb(dir.File("pano.dds"), width, 770, Coded);
    view = std::make_unique<PanoramaView>(device.get(), 1024.0f, 700.0f, 0.0f, 50.0f);
    EXPECT_TRUE(view->LoadImage(dir.File("pano.dds").c_str()));
    device->Clear(0xFF0000FF);
  }
};

void ExpectColumns(const PanoramaFixture& f, uint32_t firstColumn, uint32_t lastColumn, uint32_t screenX) {
  for (uint32_t c = firstColumn; c <= lastColumn; ++c) {
    const uint32_t x = screenX + (c - firstColumn);
    ASSERT_EQ(f.Pixel(x, 50), Coded(c, 70)) << "column " << c << " at x " << x;
    ASSERT_EQ(f.Pixel(x, 749), Coded(c, 769)) << "column " << c << " at x " << x;
  }
}

TEST(PanoramaViewTest, DrawsAcrossTheWrapSeam) {
  PanoramaFixture f;
  f.view->SetPosition(4000);
  f.view->Draw();
  ExpectColumns(f, 4001, 4095, 512);
  ExpectColumns(f, 0, 416, 607);
  ExpectColumns(f, 3488, 3999, 0);
  EXPECT_EQ(f.Pixel(100, 49), 0xFF0000FFu);  // rows outside the view are untouched
  EXPECT_EQ(f.Pixel(100, 750), 0xFF0000FFu);

  f.device->Clear(0xFF0000FF);
  f.view->SetPosition(100);
  f.view->Draw();
  ExpectColumns(f, 101, 612, 512);
  ExpectColumns(f, 0, 99, 412);
  ExpectColumns(f, 3684, 4095, 0);
}

TEST(PanoramaViewTest, ScreenToImageInvertsDraw) {
  PanoramaFixture f;
  struct Case {
    float position;
    int32_t x, y, px, py;
  } cases[] = {
      {4000, 700, 300, 93, 320}, {100, 0, 50, 3684, 70}, {4000, 500, 20, 0, 0},       {100, 1024, 750, 613, 770},
      {100, 1025, 300, 0, 0},    {100, 500, 751, 0, 0},  {2000, 512, 100, 2000, 120},
  };
  for (const Case& c : cases) {
    f.view->SetPosition(c.position);
    int32_t px, py;
    f.view->ScreenToImage(c.x, c.y, px, py);
    EXPECT_EQ(px, c.px) << c.position << " (" << c.x << "," << c.y << ")";
    EXPECT_EQ(py, c.py) << c.position << " (" << c.x << "," << c.y << ")";
  }
}

// Every screen x but the middle one (which maps to the position while showing the column after it) names the
// column drawn there, at views on both sides of the seam and at its edges.
TEST(PanoramaViewTest, ScreenToImageNamesTheDrawnColumnAtEveryX) {
  PanoramaFixture f;
  for (float position :
       {0.0f, 1.0f, 100.0f, 511.0f, 512.0f, 513.0f, 2000.0f, 3583.0f, 3584.0f, 3585.0f, 4000.0f, 4095.0f, 4096.0f}) {
    f.device->Clear(0xFF0000FF);
    f.view->SetPosition(position);
    f.view->Draw();
    for (int32_t x = 0; x < 1024; ++x) {
      if (x == 512) continue;
      int32_t px, py;
      f.view->ScreenToImage(x, 300, px, py);
      ASSERT_LT(px, 4096) << "view " << position << ", x " << x;
      ASSERT_EQ(static_cast<uint32_t>(px), ColumnAt(f.Pixel(x, 300))) << "view " << position << ", x " << x;
      ASSERT_EQ(py, 320);
    }
  }
}

TEST(PanoramaViewTest, SetPositionWrapsOnlyPastTheEnds) {
  PanoramaFixture f;
  f.view->SetPosition(4096);
  EXPECT_EQ(f.view->Position(), 4096.0f);
  f.view->SetPosition(4096.5f);
  EXPECT_EQ(f.view->Position(), 0.0f);
  f.view->SetPosition(-1);
  EXPECT_EQ(f.view->Position(), 4096.0f);
}

TEST(PanoramaViewTest, LeftTurnPassesColumnZeroAndEndsAtItsStart) {
  PanoramaFixture f;
  ManualClock clock;
  f.view->SetPosition(100);
  f.view->Turn(100, 100, 6000, 0, timeGetTime());
  EXPECT_EQ(f.view->Position(), 100.0f);  // the first call only starts the turn
  EXPECT_TRUE(f.view->IsTurning());
  int wraps = 0;
  float last = 100;
  for (int ms = 16; ms <= 6016; ms += 16) {
    clock.Advance(16);
    f.view->Turn(f.view->Position(), f.view->Position(), 6000, 0, timeGetTime());
    const float p = f.view->Position();
    ASSERT_NE(p, 4096.0f) << ms;
    if (f.view->IsTurning()) {
      if (p > last) {
        ASSERT_TRUE(last < 20 && p > 4070) << ms;  // the only rise is the wrap past column 0
        ++wraps;
      }
      last = p;
    }
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_EQ(f.view->Position(), 100.0f);
  EXPECT_FALSE(f.view->IsTurning());
}

TEST(PanoramaViewTest, LeftTurnCrossesColumnZeroInMillisecondSteps) {
  PanoramaFixture f;
  ManualClock clock;
  f.view->SetPosition(10);
  f.view->Turn(10, 10, 6000, 0, timeGetTime());
  std::vector<float> seen;
  for (int ms = 1; ms <= 40; ++ms) {
    clock.Advance(1);
    f.view->Turn(f.view->Position(), f.view->Position(), 6000, 0, timeGetTime());
    seen.push_back(f.view->Position());
  }
  // At ms, truncate(4096 * ms / 6000) columns left of 10; past column 0 on from 4095, never 4096.
  EXPECT_EQ(seen[0], 10.0f);     // 1 ms: 0.68 columns
  EXPECT_EQ(seen[1], 9.0f);      // 2 ms: 1.37
  EXPECT_EQ(seen[15], 0.0f);     // 16 ms: 10.92
  EXPECT_EQ(seen[16], 4095.0f);  // 17 ms: 11.6
  EXPECT_EQ(seen[39], 4079.0f);  // 40 ms: 27.3
  for (float p : seen) EXPECT_NE(p, 4096.0f);
}

TEST(PanoramaViewTest, TurnsBetweenDifferentPositions) {
  struct Case {
    float from, to;
    int32_t direction;
    uint32_t ms;
    float expected;
  } const cases[] = {
      {1000, 400, 0, 500, 700},   // decreasing straight: 1000 - 600 * 0.5
      {400, 1000, 0, 500, 2748},  // decreasing across 0: d = 4096 - 1000 + 400 = 3496, s = 1748, 400 - 1748 + 4096
      {400, 1000, 1, 500, 700},   // increasing straight
      {1000, 400, 1, 500, 2748},  // increasing across W: d = 3496, s = 1748, 1000 + 1748
      {3900, 100, 1, 750, 26},    // d = 296, s = 222, q = 4122 > W: 4122 - 4096
      {1000, 400, 0, 1000, 400},  // t = 1 still steps: lands on the end
      {1000, 400, 0, 1001, 400},  // past the end: ends there and stops
  };
  for (const Case& c : cases) {
    PanoramaFixture f;
    ManualClock clock;
    f.view->SetPosition(c.from);
    f.view->Turn(c.from, c.to, 1000, c.direction, timeGetTime());
    clock.Advance(c.ms);
    f.view->Turn(c.from, c.to, 1000, c.direction, timeGetTime());
    EXPECT_EQ(f.view->Position(), c.expected) << c.from << " -> " << c.to << " dir " << c.direction << " at " << c.ms;
    EXPECT_EQ(f.view->IsTurning(), c.ms <= 1000) << c.from << " -> " << c.to << " at " << c.ms;
  }
}

TEST(PanoramaViewTest, RightTurnWrapsPastTheEnd) {
  PanoramaFixture f;
  ManualClock clock;
  f.view->SetPosition(4000);
  f.view->Turn(4000, 4000, 6000, 1, timeGetTime());
  clock.Advance(3000);  // half a revolution: 4000 + 2048 - 4096
  f.view->Turn(0, 0, 6000, 1, timeGetTime());
  EXPECT_EQ(f.view->Position(), 1952.0f);
  f.view->StopTurn();
  EXPECT_FALSE(f.view->IsTurning());
  EXPECT_EQ(f.view->Position(), 1952.0f);
}

TEST(PanoramaViewTest, MissingPictureDrawsNothing) {
  DeviceFixture f;
  PanoramaView view(f.device.get(), 1024.0f, 700.0f, 0.0f, 50.0f);
  EXPECT_FALSE(view.LoadImage("no-such-picture.jpg"));
  f.device->Clear(0xFF0000FF);
  view.Draw();
  EXPECT_EQ(f.Pixel(500, 400), 0xFF0000FFu);
  view.SetPosition(10);
  EXPECT_EQ(view.Position(), 0.0f);  // W counts as 0
}

TEST(PanoramaViewTest, ShortPictureLeavesPiecesUndrawn) {
  DeviceFixture f;
  TempDir dir;
  test::WriteDdsArgb(dir.File("short.dds"), 2048, 600, Coded);
  PanoramaView view(f.device.get(), 1024.0f, 700.0f, 0.0f, 50.0f);
  ASSERT_TRUE(view.LoadImage(dir.File("short.dds").c_str()));
  f.device->Clear(0xFF0000FF);
  view.SetPosition(1000);
  view.Draw();
  EXPECT_EQ(f.Pixel(500, 400), 0xFF0000FFu);
}

// A picture of thin lines: green on every eighth column, red on every eighth row. Blended by the warp, a screen pixel
// is more than half green exactly when the picture column nearest its sample is a green one.
uint32_t Lines(uint32_t x, uint32_t y) {
  return 0xFF000000u | (y % 8 == 0 ? 0xFF0000u : 0) | (x % 8 == 0 ? 0xFF00u : 0);
}

struct PerspectiveFixture : DeviceFixture {
  TempDir dir;
  std::unique_ptr<PanoramaView> view;
  explicit PerspectiveFixture(const std::function<uint32_t(uint32_t, uint32_t)>& colour, uint32_t width = 6000) {
    test::WriteDdsArgb(dir.File("pano.dds"), width, 770, colour);
    view = std::make_unique<PanoramaView>(device.get(), 1024.0f, 700.0f, 0.0f, 50.0f);
    EXPECT_TRUE(view->LoadImage(dir.File("pano.dds").c_str()));
    view->SetProjection(Projection::Perspective);
  }
};

TEST(PanoramaViewTest, PerspectiveCentreIsTheFlatCentre) {
  PerspectiveFixture f(Coded, 4000);
  ASSERT_TRUE(f.view->DrawsInPerspective());
  for (float position : {0.0f, 1234.0f, 3999.0f}) {
    f.view->SetPosition(position);
    int32_t px = -1, py = -1;
    f.view->ScreenToImage(512, 400, px, py);
    EXPECT_EQ(px, static_cast<int32_t>(position));
    EXPECT_EQ(py, 420);
    f.view->Draw();
    EXPECT_EQ(f.Pixel(512, 400), Coded(static_cast<uint32_t>(position), 420));
    f.view->SetProjection(Projection::Flat);
    int32_t fx = -1, fy = -1;
    f.view->ScreenToImage(512, 400, fx, fy);
    EXPECT_EQ(std::make_pair(fx, fy), std::make_pair(px, py));
    f.view->SetProjection(Projection::Perspective);
  }
  // Away from the centre the view is no longer the flat one: columns bunch up towards the edges.
  int32_t left = 0, right = 0, y = 0;
  f.view->SetPosition(2000);
  f.view->ScreenToImage(0, 400, left, y);
  f.view->ScreenToImage(1023, 400, right, y);
  EXPECT_EQ(right - left, 1023);  // the same angle as the flat view
  int32_t top = 0, x = 0;
  f.view->ScreenToImage(512, 50, x, top);
  EXPECT_LT(top, 70);  // the centre column is magnified a little
}

TEST(PanoramaViewTest, PerspectiveScreenToImageNamesThePixelDrawnThereAcrossTheSeam) {
  PerspectiveFixture f(Lines);
  for (float position : {3000.0f, 100.0f, 5950.0f}) {
    f.view->SetPosition(position);
    f.device->Clear(0xFF0000FF);
    f.view->Draw();
    int wrong = 0;
    for (int32_t y = 50; y < 750; ++y)
      for (int32_t x = 0; x < 1024; ++x) {
        int32_t px = -1, py = -1;
        f.view->ScreenToImage(x, y, px, py);
        const uint32_t drawn = f.Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        const uint32_t green = (drawn >> 8) & 0xFF, red = (drawn >> 16) & 0xFF;
        // Exactly half-way between two columns either may be named.
        if (green != 127 && green != 128 && (px % 8 == 0) != (green > 128)) ++wrong;
        if (red != 127 && red != 128 && (py % 8 == 0) != (red > 128)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "at view " << position;
  }
}

// Every screen row shows the picture rows ScreenToImage names, on pictures whose rows all differ (in 256 steps): a
// row made too early, over one still to be read, would show rows further down.
TEST(PanoramaViewTest, PerspectiveShowsTheRowsScreenToImageNames) {
  for (uint32_t width : {6000u, 4000u}) {
    PerspectiveFixture f([](uint32_t, uint32_t y) { return 0xFF000000u | (y & 0xFF) << 8; }, width);
    f.view->SetPosition(static_cast<float>(width) / 3);
    f.view->Draw();
    int wrong = 0;
    for (int32_t y = 50; y < 750; ++y)
      for (int32_t x = 0; x < 1024; x += 3) {
        int32_t px = -1, py = -1;
        f.view->ScreenToImage(x, y, px, py);
        const int32_t drawn =
            static_cast<int32_t>(f.Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) >> 8) & 0xFF;
        // The blend sits between the named row and a neighbour; where the code wraps from 255 to 0 it is no guide.
        if ((py & 0xFF) != 0 && (py & 0xFF) != 255 && std::abs(drawn - (py & 0xFF)) > 1) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "picture " << width << " wide";
  }
}

// A still view keeps its warp; moving or another picture warps anew.
TEST(PanoramaViewTest, PerspectiveKeepsTheWarpOnlyWhileNothingChanges) {
  PerspectiveFixture f(Coded, 4000);
  f.view->SetPosition(1000);
  f.view->Draw();
  const uint32_t first = f.Pixel(300, 300);
  f.device->Clear(0xFF0000FF);
  f.view->Draw();
  EXPECT_EQ(f.Pixel(300, 300), first);  // drawn again from what was kept
  f.view->SetPosition(1001);
  f.view->Draw();
  EXPECT_NE(f.Pixel(300, 300), first);
  test::WriteDdsArgb(f.dir.File("grey.dds"), 4000, 770, [](uint32_t, uint32_t) { return 0xFF808080u; });
  ASSERT_TRUE(f.view->LoadImage(f.dir.File("grey.dds").c_str()));
  f.view->Draw();
  EXPECT_EQ(f.Pixel(300, 300), 0xFF808080u);
}

// Every path the processor has draws what the plain one draws, so a replay's frames do not depend on the machine:
// noise in every channel (alpha too), fractional views, the seam, the picture's right end and its clamped last rows.
// Drawn on one thread and on two (meeting wherever the helper has got to), the frames are the same too. Sixteen views
// one column apart put the seam at every place in a group, so some group ends exactly at the picture's last column.
TEST(PanoramaViewTest, PerspectivePathsDrawThePlainPathsPixels) {
  const auto noise = [](uint32_t x, uint32_t y) {
    uint32_t h = x * 2654435761u ^ (y + 1) * 40503u;
    h ^= h >> 13;
    return h * 0x5BD1E995u;
  };
  std::vector<float> positions = {1799.37f, 5100.25f};
  for (int k = 0; k < 16; ++k) positions.push_back(5380.5f + static_cast<float>(k));
  std::string missing;
  const std::vector<warp::Path> paths = test::WarpPathsHere(missing);
  std::vector<std::vector<uint32_t>> plain;  // the plain path's frames, one thread
  for (size_t p = 0; p < paths.size(); ++p) {
    const test::ScopedWarpPath use(paths[p]);
    for (int threads = 1; threads <= 2; ++threads) {
      PerspectiveFixture f(noise, 5400);
      f.view->SetWarpThreads(threads);
      for (size_t i = 0; i < positions.size(); ++i) {
        f.view->SetPosition(positions[i]);
        f.view->Draw();
        EXPECT_EQ(f.view->WarpPath(), std::min(paths[p], warp::BestPath()));
        const PixelBuffer& screen = f.device->BackBuffer().Pixels();
        std::vector<uint32_t> frame;
        for (uint32_t y = 50; y < 750; ++y) frame.insert(frame.end(), screen.Row(y), screen.Row(y) + 1024);
        if (plain.size() <= i) {
          plain.push_back(std::move(frame));
          continue;
        }
        size_t differ = 0;
        for (size_t k = 0; k < frame.size(); ++k) differ += frame[k] != plain[i][k];
        EXPECT_EQ(differ, 0u) << "path " << p << ", threads " << threads << ", position " << positions[i];
      }
    }
  }
  if (!missing.empty()) GTEST_SKIP() << "this processor has no " << missing << ": the paths it has were compared";
}

// A part of the picture changed under a still view (an animation's frame) is warped again, rows and columns, to the
// very pixels a whole new warp draws, on every path: places in the view's middle, by the seam, at odd columns.
TEST(PanoramaViewTest, PerspectivePartChangedIsDrawnAsAWholeWarpDrawsIt) {
  const auto noise = [](uint32_t x, uint32_t y) {
    uint32_t h = x * 2654435761u ^ (y + 1) * 40503u;
    h ^= h >> 13;
    return h * 0x5BD1E995u;
  };
  struct Case {
    float position;
    int32_t left, top, right, bottom;
  };
  const Case cases[] = {{1799.37f, 1700, 300, 1733, 341},
                        {1799.37f, 1421, 70, 1422, 700},
                        {5380.5f, 5390, 200, 5399, 262},
                        {5380.5f, 0, 500, 16, 769},
                        {1799.37f, 1790, 0, 1811, 60}};
  std::string missing;
  for (const warp::Path path : test::WarpPathsHere(missing)) {
    const test::ScopedWarpPath use(path);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", at " << c.position << ", columns "
                                      << c.left << ".." << c.right);
      auto change = [&](PanoramaView& view) {
        PixelBuffer& picture = *view.PicturePixels();
        for (int32_t y = c.top; y <= c.bottom; ++y)
          for (int32_t x = c.left; x <= c.right; ++x) picture.Row(static_cast<uint32_t>(y))[x] ^= 0x00FFFFFFu;
      };
      auto frame = [](const DeviceFixture& f) {
        const PixelBuffer& screen = f.device->BackBuffer().Pixels();
        std::vector<uint32_t> rows;
        for (uint32_t y = 50; y < 750; ++y) rows.insert(rows.end(), screen.Row(y), screen.Row(y) + 1024);
        return rows;
      };
      PerspectiveFixture kept(noise, 5400), fresh(noise, 5400);
      kept.view->SetPosition(c.position);
      kept.view->Draw();
      kept.view->Draw();  // kept
      const std::vector<uint32_t> before = frame(kept);
      change(*kept.view);
      kept.view->PictureChanged(c.left, c.top, c.right, c.bottom);
      kept.view->Draw();
      fresh.view->SetPosition(c.position);
      change(*fresh.view);
      fresh.view->Draw();
      const std::vector<uint32_t> after = frame(fresh);
      ASSERT_NE(after, before);  // the change shows
      size_t differ = 0;
      const std::vector<uint32_t> drawn = frame(kept);
      for (size_t k = 0; k < drawn.size(); ++k) differ += drawn[k] != after[k];
      EXPECT_EQ(differ, 0u);
    }
  }
  if (!missing.empty()) GTEST_SKIP() << "this processor has no " << missing << ": the paths it has were compared";
}

TEST(PanoramaViewTest, NarrowPicturesStayFlat) {
  PerspectiveFixture f(Coded, 2048);  // the view would span 180 degrees
  EXPECT_FALSE(f.view->DrawsInPerspective());
  f.view->SetPosition(1000);
  f.view->Draw();
  EXPECT_EQ(f.Pixel(0, 50), Coded(1000 - 512, 70));
}

}  // namespace
}  // namespace velmora
