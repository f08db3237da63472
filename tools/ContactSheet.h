#pragma once
// One picture of every place of a world, for looking the whole world over at a glance: each node's picture scaled
// down, labelled with its name and the nodes that show it.
#include <string>
#include <vector>

#include "renderer/Surface.h"

namespace velmora {

struct SheetTile {
  std::string picture;                           // the picture's file name, shown once however many nodes show it
  std::vector<std::string> nodes;                // "GreatHall.X node 14", each node that shows it, in file order
  int left = 0, top = 0, width = 0, height = 0;  // where the scaled picture lies on the sheet
};

struct ContactSheet {
  PixelBuffer pixels;
  std::vector<SheetTile> tiles;
  std::vector<std::string> problems;  // what could not be shown, with file and node
};

// Full panoramas are scaled to this width, one a row; close-ups and boards, their visible part, to the other.
inline constexpr int kSheetPanoramaWidth = 1350;
inline constexpr int kSheetCloseUpWidth = 410;

// Every location file of `dir` in name order, and every node's picture, once. The labels are drawn with the
// world's own font (font.dds), and left out when the world has none.
ContactSheet MakeContactSheet(const std::string& dir);

// The pixels of `px` from (left, top), `width` x `height`, scaled down to `outWidth` x `outHeight` by a box filter:
// each pixel the average of the area it covers, in linear light. Opaque.
PixelBuffer BoxScaled(const PixelBuffer& px, int left, int top, int width, int height, int outWidth, int outHeight);

}  // namespace velmora
