// The chamber's two boards: the keypad set in the wall by the door, and the peg board on its table.
#include <cmath>
#include <utility>
#include <vector>

#include "Boards.h"
#include "FlatPictures.h"
#include "Places.h"
#include "puzzles/BoardLayouts.h"
#include "system/Screen.h"

namespace world {

using velmora::PixelBuffer;
namespace layout = velmora::layout;
using boards::Cut;
using boards::View;

namespace {

constexpr int kToPicture = velmora::screen::kScreenToPicture;

// The chamber's light on a close-up: a torch from the right, daylight from the oculus above, the room's warm dark.
void ChamberLight(Scene& s, V3 torch, V3 day, float strength) {
  s.lights.push_back({torch, V3{1.0f, 0.56f, 0.25f} * strength, 0.12f, false, 0.3f});  // a torch's warm pool
  s.lights.push_back({day, {0.3f, 0.3f, 0.32f}, 0.9f, false});
  s.ambient = {0.02f, 0.018f, 0.015f};
  s.exposure = 0.95f;
}

float Capsule(float x, float y, float ax, float ay, float bx, float by, float r) {
  const float px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
  const float t = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
  return std::hypot(px - ex * t, py - ey * t) - r;
}

// The delete key's sign: an arrow's head pointing left with a cross in it (the erase key of any keypad).
float EraseSign(float x, float y, float cx, float cy) {
  const float outline[] = {cx - 27, cy, cx - 11, cy - 17, cx + 24, cy - 17, cx + 24, cy + 17, cx - 11, cy + 17};
  const float ring = std::fabs(SdPolygon(x, y, outline, 5)) - 2.6f;
  const float cross = std::min(Capsule(x, y, cx - 3, cy - 8, cx + 13, cy + 8, 2.6f),
                               Capsule(x, y, cx - 3, cy + 8, cx + 13, cy - 8, 2.6f));
  return std::min(ring, cross);
}

// The confirming key's sign: a tick.
float TickSign(float x, float y, float cx, float cy) {
  return std::min(Capsule(x, y, cx - 20, cy + 1, cx - 6, cy + 15, 4.0f),
                  Capsule(x, y, cx - 6, cy + 15, cx + 21, cy - 16, 4.0f));
}

}  // namespace

PixelBuffer DialBoard(const WorldOptions& options) {
  const View v(40.0f, 2.0f);
  Scene s;
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xA8946F, 1.2f));
  const int dark = s.AddMaterial(Mat(Pattern::Stone, 0x6E665A, 0.12f));
  const int frame = s.AddMaterial(Mat(Pattern::Blocks, 0x7A7266, 0.7f));
  const int sandstone = s.AddMaterial(Mat(Pattern::Stone, 0xB39A74, 0.07f));
  const int basalt = s.AddMaterial(Mat(Pattern::Stone, 0x15100C, 0.3f));
  const int bronze = s.AddMaterial(Mat(Pattern::Bronze, 0x6E5430, 0.5f, 1.4f));
  const int darkBronze = s.AddMaterial(Mat(Pattern::Bronze, 0x3E2A16, 0.5f, 1.0f));
  Material jasper = Mat(Pattern::Marble, 0x5E2218, 0.15f, 0.5f);
  jasper.colour2 = {0.16f, 0.05f, 0.03f};
  const int red = s.AddMaterial(jasper);
  Material malachite = Mat(Pattern::Marble, 0x285A42, 0.15f, 0.5f);
  malachite.colour2 = {0.05f, 0.16f, 0.1f};
  const int green = s.AddMaterial(malachite);

  // The chamber round the keypad: its wall behind, the door's stone frame at the left.
  s.Box({-4, -3, -3}, {4, 4, 3}, s.AddMaterial(Mat(Pattern::Plain, 0x2A2219)), 0, true);  // the dim chamber
  v.Slab(s, -900, -900, 1900, 1700, -0.08f, 0.2f, wall);
  v.Slab(s, -600, -200, 84, 900, 0.12f, 0.2f, frame);
  // The keypad: a sandstone panel on a dark stone surround, a slot for the spoken digits, bronze keys.
  constexpr float kPanel = 0.045f;
  v.Slab(s, 258, 130, 712, 670, 0.0f, 0.08f, dark);
  v.Slab(s, 268, 140, 702, 660, 0.01f, 0.01f, dark);
  const float slotL = 300, slotT = 190, slotR = 670, slotB = 246;  // the entered digits show at rows 200..236
  v.Slab(s, 278, 150, 692, slotT - 1, kPanel, 0.035f, sandstone);
  v.Slab(s, 278, slotB + 1, 692, 650, kPanel, 0.035f, sandstone);
  v.Slab(s, 278, slotT, slotL - 1, slotB, kPanel, 0.035f, sandstone);
  v.Slab(s, slotR + 1, slotT, 692, slotB, kPanel, 0.035f, sandstone);
  v.Slab(s, slotL - 6, slotT - 6, slotR + 6, slotB + 6, kPanel - 0.03f, 0.02f, basalt);
  v.Slab(s, slotL - 6, slotT - 6, slotR + 6, slotT - 1, kPanel + 0.004f, 0.004f, bronze);
  v.Slab(s, slotL - 6, slotB + 1, slotR + 6, slotB + 6, kPanel + 0.004f, 0.004f, bronze);
  v.Slab(s, slotL - 6, slotT, slotL - 1, slotB, kPanel + 0.004f, 0.004f, bronze);
  v.Slab(s, slotR + 1, slotT, slotR + 6, slotB, kPanel + 0.004f, 0.004f, bronze);
  for (float x : {292.0f, 678.0f})
    for (float y : {164.0f, 636.0f}) s.Sphere(v.At(x, y, kPanel), v.Size(6, kPanel), darkBronze);
  // Each key's face lies where its click (picture rows) and its pressed glow (drawn 20 rows lower) overlap.
  for (int k = 0; k < 12; ++k) {
    const float x = static_cast<float>(layout::kDialKeyX[k % 4]), y = static_cast<float>(layout::kDialKeyY[k / 4]);
    const int face = k < 10 ? bronze : (k == 10 ? red : green);
    v.Slab(s, x + 4, y + 24, x + 78, y + 102, kPanel + 0.014f, 0.014f, k < 10 ? darkBronze : face);
    v.Slab(s, x + 9, y + 29, x + 73, y + 97, kPanel + 0.02f, 0.006f, face);
  }
  ChamberLight(s, {1.3f, 1.1f, 1.1f}, {-0.4f, 1.2f, 0.3f}, 2.6f);
  PixelBuffer px = boards::Render(s, v, options);

  // A groove round the panel, a little in from its edge.
  Carve(
      px,
      boards::ShapeMask(270, 142, 701, 659,
                        [](float x, float y) { return std::fabs(SdRoundRect(x, y, 485, 400.5f, 193, 237, 6)) - 1.6f; }),
      Cut{1.2f, 0.55f, 1.2f});
  const Cut numeral{1.5f, 0.5f, 1.6f, false, true, Col(0x24170C)};
  const Cut sign{1.5f, 0.5f, 1.6f, false, true, Col(0xE8C878)};
  for (int k = 0; k < 12; ++k) {
    // The cap's bevelled edges catch the light, and its polish the room's.
    const int x = layout::kDialKeyX[k % 4], y = layout::kDialKeyY[k / 4];
    boards::Sheen(px, x + 9, y + 29, x + 73, y + 97, k < 10 ? 0.35f : 0.2f);
    Carve(px,
          boards::ShapeMask(x + 6, y + 26, x + 77, y + 101,
                            [x, y](float a, float b) { return SdRoundRect(a, b, x + 41.5f, y + 63.5f, 32, 34, 2); }),
          Cut{0.9f, 1.0f, 3.0f, true});
    const float cx = static_cast<float>(layout::kDialKeyX[k % 4]) + 41.0f;
    const float cy = static_cast<float>(layout::kDialKeyY[k / 4]) + 43.0f + kToPicture;
    if (k < 10) {
      boards::CarveText(px, velmora::kSerifBoldFont, 38, std::to_string(k), cx, cy, numeral);
    } else {
      const auto shape = [k, cx, cy](float x, float y) {
        return k == 10 ? EraseSign(x, y, cx, cy) : TickSign(x, y, cx, cy);
      };
      Carve(px,
            boards::ShapeMask(static_cast<int>(cx) - 34, static_cast<int>(cy) - 26, static_cast<int>(cx) + 34,
                              static_cast<int>(cy) + 26, shape),
            sign);
    }
  }
  boards::Vignette(px, 0.35f);
  boards::BackBand(px, kBackBandTop);
  return px;
}

PixelBuffer PegBoard(const WorldOptions& options) {
  const View v(40.0f, 1.8f);
  Scene s;
  // The board is built of turned slabs, whose patterns would turn with them: its grain is laid on afterwards.
  Material lacquer = Mat(Pattern::Plain, 0x3A2414, 1.0f, 0.3f);
  lacquer.bump = 0;
  const int walnut = s.AddMaterial(lacquer);
  Material edging = Mat(Pattern::Plain, 0x7A5A2A, 1.0f, 1.0f);
  edging.bump = 0;
  const int rim = s.AddMaterial(edging);
  const int bronze = s.AddMaterial(Mat(Pattern::Bronze, 0x8A7036, 0.4f, 0.5f));
  const int top = s.AddMaterial(Mat(Pattern::Metal, 0x6E4818, 0.05f, 0.6f));
  const int oak = s.AddMaterial(Mat(Pattern::Wood, 0x6A4528, 0.5f, 0.1f));

  // Looking down at the round table: the picture's up is across it, the camera's side above it. Its bronze top
  // reaches the picture's edges; the oak rim round it shows in the corners.
  s.Box({-4, -4, -2}, {4, 4, 4}, s.AddMaterial(Mat(Pattern::Plain, 0x2A2219)), 0, true);  // the dim chamber
  const float cx = 504.0f, cy = 413.5f, side = 365.0f;
  v.Disc(s, cx, cy, 548, -0.03f, 0.04f, top);
  v.Disc(s, cx, cy, 664, -0.045f, 0.8f, oak);
  // The hexagonal board: three slabs turned a sixth of a turn apart, its bronze edging a little larger below it.
  auto hexagon = [&](float sidePx, float lift, float deep, int mat) {
    const V3 c = v.At(cx, cy, lift);
    const float hw = v.Size(sidePx, lift) / 2, hh = v.Size(sidePx, lift) * 0.8660254f;
    for (int k = 0; k < 3; ++k)
      s.Turn(s.Box({c.x - hw, c.y - hh, c.z}, {c.x + hw, c.y + hh, c.z + deep}, mat), c, 0, 0,
             static_cast<float>(k) * kPi / 3.0f);
  };
  hexagon(side + 10, -0.004f, 0.026f, rim);
  hexagon(side, 0.0f, 0.025f, walnut);
  // A bronze ring round each hole, where the peg picture shows its peg.
  int k = 0;
  for (int r = 0; r < 7; ++r)
    for (int i = 0; i < layout::kPegRowSize[r]; ++i, ++k)
      v.Disc(s, layout::kPegX[k] + 32.0f, layout::PegY(k, r) + 22.0f + kToPicture, 21, 0.003f, 0.006f, bronze, 23);
  ChamberLight(s, {2.6f, 0.8f, 0.1f}, {-0.6f, 1.0f, -1.4f}, 2.4f);
  PixelBuffer px = boards::Render(s, v, options);

  // The walnut's grain, over the board's face but not its bronze rings.
  const float hex[] = {cx - side, cy, cx - side / 2, cy - side * 0.866f, cx + side / 2, cy - side * 0.866f,
                       cx + side, cy, cx + side / 2, cy + side * 0.866f, cx - side / 2, cy + side * 0.866f};
  const boards::Mask face = boards::ShapeMask(static_cast<int>(cx - side) - 2, static_cast<int>(cy - side) - 2,
                                              static_cast<int>(cx + side) + 2, static_cast<int>(cy + side) + 2,
                                              [&hex](float x, float y) { return SdPolygon(x, y, hex, 6); });
  std::vector<std::pair<float, float>> rings;
  k = 0;
  for (int r = 0; r < 7; ++r)
    for (int i = 0; i < layout::kPegRowSize[r]; ++i, ++k)
      rings.push_back({layout::kPegX[k] + 32.0f, layout::PegY(k, r) + 22.0f + kToPicture});
  boards::Grain(px, face, [&rings](float x, float y) {
    for (const auto& [rx, ry] : rings)
      if (std::hypot(x - rx, y - ry) < 23.0f) return false;
    return true;
  });
  for (const auto& [hx, hy] : rings)
    Carve(
        px,
        boards::ShapeMask(static_cast<int>(hx) - 20, static_cast<int>(hy) - 20, static_cast<int>(hx) + 20,
                          static_cast<int>(hy) + 20, [hx, hy](float x, float y) { return SdCircle(x, y, hx, hy, 16); }),
        Cut{2.2f, 0.12f, 4.0f, false, true, Col(0x120A04)});
  boards::Sheen(px, 0, 0, 1024, 769, 0.35f,
                [&hex](float x, float y) { return SdPolygon(x, y, hex, 6) > 8.0f; });  // the bronze's polish
  // Two rings engraved round the table's edge, and the rules in the bronze by the board's free corner.
  const float tcx = cx, tcy = cy;
  Carve(px,
        boards::ShapeMask(0, 0, 1025, 770,
                          [tcx, tcy](float x, float y) {
                            const float d = std::hypot(x - tcx, y - tcy);
                            return std::min(std::fabs(d - 520.0f), std::fabs(d - 530.0f)) - 1.2f;
                          }),
        Cut{1.2f, 0.5f, 1.0f});
  const char* rules[] = {"Leap a peg over", "its neighbour", "into an empty hole;", "clear all you can."};
  const Cut engraved{1.2f, 0.6f, 1.0f, false, true, Col(0x24160A)};
  for (int i = 0; i < 4; ++i)
    boards::CarveText(px, velmora::kSerifFont, 16, rules[i], 140, 150.0f + 23.0f * static_cast<float>(i), engraved);
  boards::Vignette(px, 0.3f);
  boards::BackBand(px, 716, 160.0f);
  return px;
}

}  // namespace world
