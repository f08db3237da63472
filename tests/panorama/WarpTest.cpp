#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "TestSupport.h"
#include "panorama/Warp.h"

namespace velmora::warp {
namespace {

// A small warp: a picture of noise, columns that bunch towards the edges and rows scaled per column, as a
// perspective view's are, so that groups read rows at several reaches and the last rows run past the picture. Or,
// `even`, one picture row per screen row everywhere: the fewest rows a screen row reads, so the ring is as shallow as
// it gets and rows made ahead are the first to overwrite rows still being read.
struct SmallWarp {
  static constexpr int32_t kColumns = 256, kViewRows = 90, kWidth = 700, kHeight = 110;
  std::vector<uint32_t> picture = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight);
  Rows rows;
  Columns columns;

  explicit SmallWarp(bool even) {
    for (size_t i = 0; i < picture.size(); ++i) {
      uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
      h ^= h >> 15;
      picture[i] = h * 0x5BD1E995u;
    }
    std::vector<int32_t> base(kColumns), step(kColumns);
    std::vector<float> offsets(kColumns);
    for (int32_t i = 0; i < kColumns; ++i) {
      const int32_t fromCentre = i - kColumns / 2;  // a whole column, as the view counts them
      const double dx = fromCentre / 90.0;
      offsets[static_cast<size_t>(i)] = static_cast<float>(150.0 * std::atan(dx));
      const double scale = even ? 1.0 : 1.2 / std::sqrt(1.0 + dx * dx);
      step[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(scale * 65536));
      base[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround((12.0 + 45.0 - 45.0 * scale) * 65536));
    }
    rows = MakeRows(base, step, kViewRows, kHeight);
    FillColumns(columns, 690.4f, offsets, kWidth, kWidth);  // across the seam
  }

  Frame At(std::vector<uint32_t>& screen) const {
    return Frame{&rows, &columns, picture.data(), kWidth, kHeight, screen.data(), 0, kColumns, kColumns};
  }
  std::vector<uint32_t> Ring() const { return std::vector<uint32_t>(static_cast<size_t>(rows.ringRows) * kColumns); }
};

// Two threads meet wherever the slower has got to: whatever the rows the top end and the bottom end drew, the frame
// is the one a single pass draws, on every path.
TEST(WarpTest, BandsMeetingAnywhereDrawTheSameFrame) {
  std::string missing;
  const std::vector<Path> paths = test::WarpPathsHere(missing);
  for (bool even : {false, true}) {
    std::vector<uint32_t> reference;
    for (Path path : paths) {
      const test::ScopedWarpPath use(path);
      const SmallWarp w(even);
      ASSERT_EQ(w.rows.path, std::min(path, BestPath()));  // the vector paths are the ones compared
      for (int32_t split : {0, 1, 2, SmallWarp::kViewRows / 2, SmallWarp::kViewRows - 1, SmallWarp::kViewRows}) {
        std::vector<uint32_t> screen(static_cast<size_t>(SmallWarp::kColumns) * SmallWarp::kViewRows);
        std::vector<uint32_t> upper = w.Ring(), lower = w.Ring();
        Bands top, bottom;
        top.Reset(0, split);
        top.Open();
        bottom.Reset(split, SmallWarp::kViewRows);
        bottom.Open();
        const Frame frame = w.At(screen);
        DrawBands(frame, top, End::Top, upper.data());
        DrawBands(frame, bottom, End::Bottom, lower.data());
        if (reference.empty()) {
          ASSERT_EQ(path, Path::Plain);
          reference = screen;
          continue;
        }
        size_t differ = 0;
        for (size_t k = 0; k < screen.size(); ++k) differ += screen[k] != reference[k];
        EXPECT_EQ(differ, 0u) << "path " << static_cast<int>(path) << ", split " << split << ", even " << even;
      }
    }
  }
  if (!missing.empty()) GTEST_SKIP() << "this processor has no " << missing << ": the paths it has were compared";
}

// Taken alternately from either end, every band is taken once, the last one short, and both ends stop once they
// meet.
TEST(WarpTest, BandsAreTakenOnceFromEitherEnd) {
  Bands bands;
  bands.Reset(5, 5 + 3 * Bands::kRows + 7);
  bands.Open();
  std::set<std::pair<int32_t, int32_t>> taken;
  int32_t from = 0, to = 0, lastTop = -1, lastBottom = 1 << 20;
  for (int turn = 0;; ++turn) {
    const bool fromTop = turn % 3 != 0;
    if (!(fromTop ? bands.TakeTop(from, to) : bands.TakeBottom(from, to))) break;
    EXPECT_TRUE(taken.insert({from, to}).second);
    // Each end's bands follow one another, so its ring carries on.
    if (fromTop) {
      if (lastTop >= 0) {
        EXPECT_EQ(from, lastTop);
      }
      lastTop = to;
    } else {
      if (lastBottom < (1 << 20)) {
        EXPECT_EQ(to, lastBottom);
      }
      lastBottom = from;
    }
  }
  EXPECT_FALSE(bands.TakeTop(from, to));
  EXPECT_FALSE(bands.TakeBottom(from, to));
  const std::set<std::pair<int32_t, int32_t>> all = {{5, 21}, {21, 37}, {37, 53}, {53, 60}};
  EXPECT_EQ(taken, all);
}

}  // namespace
}  // namespace velmora::warp
