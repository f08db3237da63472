#include "location/KeyTargets.h"

#include <algorithm>
#include <climits>

#include "input/MouseDevice.h"
#include "state/NodeTypes.h"
#include "system/Screen.h"

namespace velmora {
namespace {

constexpr int32_t kStep = 8;  // the grid's spacing: fine enough for the smallest piece

// What a click at a screen point reaches: the first hotspot holding its picture point (hotspots hear clicks
// first), else the first piece of the board; -1 for nothing.
int Reached(const NodeEntry& node, const PanoramaView& view, const layout::Board& board, int32_t x, int32_t y) {
  int32_t px = 0, py = 0;
  view.ScreenToImage(x, y, px, py);
  const uint32_t ux = static_cast<uint32_t>(px), uy = static_cast<uint32_t>(py);
  const size_t hotspots = node.Hotspots().size();
  for (size_t i = 0; i < hotspots; ++i) {
    const HotspotRecord& r = *node.Hotspots()[i]->Record();
    if (r.Contains(ux, uy)) return static_cast<int>(i);
  }
  for (int k = 0; k < board.count; ++k) {
    const layout::Box& b = board.pieces[k].hit;
    if (b.Contains(px, py)) return static_cast<int>(hotspots) + k;
  }
  return -1;
}

// A grid of points over what can be clicked: below the menu row, above the bar, between `firstX` and `lastX`.
template <typename Visit>
void EachGridPoint(int32_t firstX, int32_t lastX, Visit&& visit) {
  for (int32_t y = screen::kMenuButtonSize + kStep / 2; y < screen::kBarTop; y += kStep)
    for (int32_t x = firstX + kStep / 2; x <= lastX; x += kStep) visit(x, y);
}

// Where each thing is reached on the grid: how often, and the sum of the points.
struct Reach {
  int64_t sumX = 0, sumY = 0, count = 0;
  int64_t best = INT64_MAX;  // the squared distance of the point chosen so far from the middle, scaled by count
};

}  // namespace

std::vector<KeyTarget> KeyTargetsOf(const NodeEntry& node, const PanoramaView& view, const layout::Board& board,
                                    uint32_t leftEdge, uint32_t rightEdge) {
  const bool panorama = node.Record()->Type == static_cast<uint32_t>(NodeType::Panorama);
  const size_t hotspots = node.Hotspots().size();
  const int32_t firstX = panorama ? static_cast<int32_t>(leftEdge) + 1 : 0;
  const int32_t lastX = panorama ? static_cast<int32_t>(rightEdge) - 1 : static_cast<int32_t>(screen::kWidth) - 1;
  const size_t kinds = hotspots + static_cast<size_t>(board.count);
  // Each point on the grid is asked once and remembered for the second pass.
  std::vector<int> reachedAt;
  std::vector<Reach> reach(kinds);
  EachGridPoint(firstX, lastX, [&](int32_t x, int32_t y) {
    const int k = Reached(node, view, board, x, y);
    reachedAt.push_back(k);
    if (k < 0) return;
    Reach& r = reach[static_cast<size_t>(k)];
    r.sumX += x, r.sumY += y, ++r.count;
  });
  // Each one's point: the grid point nearest the middle of where it is reached, so a click there reaches it.
  std::vector<KeyTarget> targets(kinds);
  size_t at = 0;
  EachGridPoint(firstX, lastX, [&](int32_t x, int32_t y) {
    const int k = reachedAt[at++];
    if (k < 0) return;
    Reach& r = reach[static_cast<size_t>(k)];
    const int64_t dx = x * r.count - r.sumX, dy = y * r.count - r.sumY, d = dx * dx + dy * dy;
    if (d < r.best) r.best = d, targets[static_cast<size_t>(k)].x = x, targets[static_cast<size_t>(k)].y = y;
  });
  std::vector<KeyTarget> seen;
  std::ptrdiff_t hotspotsSeen = 0;
  for (size_t k = 0; k < kinds; ++k) {
    if (reach[k].count == 0) continue;
    targets[k].cursor = k < hotspots ? static_cast<int32_t>(node.Hotspots()[k]->Record()->Cursor) : CursorNeutral;
    seen.push_back(targets[k]);
    hotspotsSeen += k < hotspots ? 1 : 0;
  }
  std::stable_sort(seen.begin(), seen.begin() + hotspotsSeen,
                   [](const KeyTarget& a, const KeyTarget& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return seen;
}

}  // namespace velmora
