/*
 * Builds the hotspots, branches, cameras, text blocks and materials that the places share. Go and
 * Fade make a branch with its destination; AddHotspots, AddBackArea and AddBottomBand copy it,
 * fill in the rectangle and append the copy to the node. The camera passed in must be the one the
 * node's picture is rendered with, or the clicks land beside what is drawn.
 */
#include "Places.h"

#include <algorithm>
#include <cmath>

#include "Paint.h"
#include "Text.h"

namespace world {

using velmora::PixelBuffer;

void AddHotspots(NodePlan& node, const Camera& cam, Box3 box, const HotspotPlan& branch) {
  for (const PictureRect& r : ProjectBox(cam, box.min, box.max)) {
    HotspotPlan h = branch;
    h.left = r.left, h.top = r.top, h.right = r.right, h.bottom = r.bottom;
    node.hotspots.push_back(h);
  }
}

uint32_t Facing(const Camera& cam, float yaw) {
  const int w = cam.width;
  // The sum can fall outside the picture, and % keeps the sign, hence the second modulo below:
  // with 1000 columns, -30 becomes 970.
  const int col = cam.centreColumn + static_cast<int>(std::lround((yaw - cam.yaw) * static_cast<float>(w) / (2 * kPi)));
  return static_cast<uint32_t>(((col % w) + w) % w);
}

Camera PassageEndCamera() { return Around({0, 1.6f, 12.4f}, 512); }
Camera HallEntranceCamera() { return Around({0, 1.6f, 2.5f}, 512); }
// Direction +z sits at column 5300 here but at 512 in the entrance camera, so a view number only
// holds for its own camera.
Camera HallMiddleCamera() { return Around({0, 1.6f, 11.5f}, 5300); }

std::string HallFile(int litFires) {
  return litFires <= 0 ? "GreatHall.X" : "GreatHall" + std::to_string(litFires) + ".X";
}

void AddBackArea(NodePlan& node, const Camera& cam, float yaw, float halfDegrees, const HotspotPlan& branch) {
  HotspotPlan h = branch;
  h.cursor = kBackwards;
  const int w = cam.width;
  const int column = static_cast<int>(Facing(cam, yaw));
  const int halfWidth = static_cast<int>(std::lround(halfDegrees * static_cast<float>(w) / 360.0f));
  const int left = column - halfWidth, right = column + halfWidth;
  h.top = 470, h.bottom = cam.height - 1;
  // A band across the seam becomes two hotspots: with 1000 columns, -30 to 70 gives 970 to 999 and
  // 0 to 70.
  if (left < 0) {
    h.left = left + w, h.right = w - 1;
    node.hotspots.push_back(h);
    h.left = 0, h.right = right;
  } else if (right >= w) {
    h.left = left, h.right = w - 1;
    node.hotspots.push_back(h);
    h.left = 0, h.right = right - w;
  } else {
    h.left = left, h.right = right;
  }
  node.hotspots.push_back(h);
}

// The way back from a fixed node or a puzzle: the band along the bottom of the view, below anything the node's
void AddBottomBand(NodePlan& node, const HotspotPlan& branch, int top) {
  HotspotPlan h = branch;
  h.cursor = kBackwards;
  h.left = 0, h.right = 1024, h.top = top, h.bottom = 769;
  node.hotspots.push_back(h);
}

HotspotPlan Go(uint32_t node, uint32_t view, const char* sound) {
  HotspotPlan h;
  // Pass and fail share one destination, so the branch leads there whatever its condition yields.
  h.passNode = node, h.passView = view, h.passSound = sound;
  h.failNode = node, h.failView = view;
  return h;
}

HotspotPlan Fade(const char* file, uint32_t node, uint32_t view, const char* sound) {
  HotspotPlan h = Go(node, view, sound);
  h.passFile = file;
  h.failFile = file;
  return h;
}

PixelBuffer TextBlock(int w, int h, const std::vector<std::string>& lines, int size, const char* font) {
  PixelBuffer px = Canvas(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  // One size for the whole block, small enough that its longest line keeps a margin on both sides.
  int fit = size;
  for (const std::string& line : lines) {
    PixelBuffer measured;
    if (line.empty() || !RenderText(font, size, line, measured) || measured.Width() == 0) continue;
    // Each line is measured at the full size, so their order does not matter: size 40, 600 wide in
    // a 512 block, gives 30.
    fit = std::min(fit, static_cast<int>(static_cast<float>(size) * 0.88f * static_cast<float>(w) /
                                         static_cast<float>(measured.Width())));
  }
  // Empty lines still take a step, so they work as spacing; three lines in a height of 400 sit at
  // 100, 200 and 300.
  const float step = static_cast<float>(h) / static_cast<float>(lines.size() + 1);
  for (size_t i = 0; i < lines.size(); ++i)
    DrawText(px, font, fit, lines[i], w / 2.0f, step * static_cast<float>(i + 1), Rgba{1, 1, 1, 1}, true);
  return px;
}

Material Mat(Pattern p, uint32_t rgb, float scale, float shine) {
  Material m;
  m.pattern = p;
  m.colour = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
  m.scale = scale;
  m.shine = shine;
  return m;
}

Material Glow(V3 emission) {
  Material m = Mat(Pattern::Plain, 0x000000);
  m.emission = emission;
  return m;
}

}  // namespace world
