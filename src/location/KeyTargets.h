#pragma once
// Where the keyboard puts the pointer: one screen point for each thing the view offers, worked out from the node,
// the view and the board alone.
#include <cstdint>
#include <vector>

#include "content/LocationFile.h"
#include "panorama/PanoramaView.h"
#include "puzzles/BoardLayouts.h"

namespace velmora {

struct KeyTarget {
  int32_t x = 0, y = 0;  // a screen point whose click reaches it
  int32_t cursor = 0;
};

// Where a click reaches each thing `view` shows of `node` (its hotspots left to right, then the pieces of `board`
// in the board's order), with the cursor shown there; only what can be seen and clicked. A panorama's points stay
// between the turning edges `leftEdge` and `rightEdge`. `board` is empty where no puzzle listens.
std::vector<KeyTarget> KeyTargetsOf(const NodeEntry& node, const PanoramaView& view, const layout::Board& board,
                                    uint32_t leftEdge, uint32_t rightEdge);

}  // namespace velmora
