// The keyboard's targets worked out from a node, a view and a board alone, without a location.
#include "LocationFixture.h"
#include "location/KeyTargets.h"
#include "system/Screen.h"

namespace velmora {
namespace {

struct KeyTargetsFixture : test::LocationFixture {
  LocationFile file;
  PanoramaView view{device.get(), static_cast<float>(screen::kWidth), static_cast<float>(screen::kViewHeight), 0.0f,
                    static_cast<float>(screen::kViewTop)};
  KeyTargetsFixture() {
    file.Load("Room.X");
    EXPECT_TRUE(view.LoadImage("p.dds"));
    view.SetPosition(512.0f);
  }
  const NodeEntry& Node() { return *file.FindNode(7); }
  // The hotspot a click at a screen point reaches (the first holding its picture point); -1 for none.
  int HotspotAt(const KeyTarget& t) {
    int32_t px = 0, py = 0;
    view.ScreenToImage(t.x, t.y, px, py);
    for (size_t i = 0; i < Node().Hotspots().size(); ++i) {
      const HotspotRecord& r = *Node().Hotspots()[i]->Record();
      if (static_cast<int32_t>(r.Left) <= px && px <= static_cast<int32_t>(r.Right) &&
          static_cast<int32_t>(r.Top) <= py && py <= static_cast<int32_t>(r.Bottom))
        return static_cast<int>(i);
    }
    return -1;
  }
};

// Room.X's node 7: H1 and H2 overlap (H1 is asked first), H3 and H5 lie right of them, H4 and H6 below H1.
TEST(KeyTargetsTest, EachHotspotInViewOnceLeftToRightWithItsCursorAndAClickThereReachesIt) {
  KeyTargetsFixture f;
  const std::vector<KeyTarget> targets = KeyTargetsOf(f.Node(), f.view, layout::Board{}, 100, 896);
  std::vector<int> reached;
  for (const KeyTarget& t : targets) {
    reached.push_back(f.HotspotAt(t));
    ASSERT_GE(reached.back(), 0) << t.x << "," << t.y;
    EXPECT_EQ(t.cursor,
              static_cast<int32_t>(f.Node().Hotspots()[static_cast<size_t>(reached.back())]->Record()->Cursor));
    EXPECT_GT(t.y, screen::kMenuButtonSize);
    EXPECT_LT(t.y, screen::kBarTop);
  }
  EXPECT_EQ(reached, (std::vector<int>{0, 3, 5, 1, 2, 4}));  // by screen column, then row
  // H2 (250..350 by 300..400) is reached only right of H1, and its point lies in the middle of that part.
  int32_t px = 0, py = 0;
  f.view.ScreenToImage(targets[3].x, targets[3].y, px, py);
  EXPECT_NEAR(px, 325, 8);
  EXPECT_NEAR(py, 350, 8);
}

TEST(KeyTargetsTest, APanoramasPointsStayBetweenItsTurningEdges) {
  KeyTargetsFixture f;
  std::vector<int> reached;
  for (const KeyTarget& t : KeyTargetsOf(f.Node(), f.view, layout::Board{}, 100, 400)) {
    EXPECT_LT(t.x, 400);
    reached.push_back(f.HotspotAt(t));
  }
  EXPECT_EQ(reached, (std::vector<int>{0, 3, 5, 1}));  // H3 and H5 lie past the right edge
}

TEST(KeyTargetsTest, ThePiecesFollowTheHotspotsInTheBoardsOrderAndAPieceUnderAHotspotIsNotOffered) {
  KeyTargetsFixture f;
  layout::Board board;
  board.pieces[board.count++].hit = {600, 300, 700, 400};
  board.pieces[board.count++].hit = {500, 300, 560, 400};  // left of the first: the board's order stands
  board.pieces[board.count++].hit = {210, 310, 290, 390};  // inside H1, which hears the click first
  const std::vector<KeyTarget> targets = KeyTargetsOf(f.Node(), f.view, board, 100, 896);
  ASSERT_EQ(targets.size(), 8u);
  for (size_t i = 0; i < 6; ++i) EXPECT_GE(f.HotspotAt(targets[i]), 0) << i;
  const KeyTarget& first = targets[6];
  const KeyTarget& second = targets[7];
  EXPECT_EQ(f.HotspotAt(first), -1);
  EXPECT_EQ(first.cursor, CursorNeutral);
  EXPECT_GT(first.x, 600);
  EXPECT_LT(first.x, 702);
  EXPECT_GT(second.x, 500);
  EXPECT_LT(second.x, 562);
}

}  // namespace
}  // namespace velmora
