// The hall's three boards, each a dark wooden panel on the hall's pale limestone, as the hall shows them: the
// counters' chequer, the numbers' rows of sockets and the memory squares; and the memory panel before its turn.
#include <cmath>
#include <string>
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
constexpr float kWall = -0.2f, kOnWall = kWall + 0.02f;  // the wall behind a board, and a plate mounted on it

// The hall round a panel: its limestone wall a few metres ahead, the sun through the high windows (on the east
// wall's panels) and the lamp high in the middle of the hall.
struct HallPanelScene {
  View v{40.0f, 4.0f};
  Scene s;
  int wall, walnut, darkWood, stone, bronze, darkBronze, gilt;
};

HallPanelScene HallWall(bool sunlit) {
  HallPanelScene h;
  Scene& s = h.s;
  s.Box({-12, -8, -8}, {12, 10, 8}, s.AddMaterial(Mat(Pattern::Plain, 0x4A3C2E)), 0, true);  // the hall's depth
  h.wall = s.AddMaterial(Mat(Pattern::Blocks, 0xA8957A, 1.0f));
  h.walnut = s.AddMaterial(Mat(Pattern::Wood, 0x4A2E1A, 0.6f, 0.25f));
  h.darkWood = s.AddMaterial(Mat(Pattern::Wood, 0x2A180C, 0.6f, 0.2f));
  h.stone = s.AddMaterial(Mat(Pattern::Stone, 0x9E8E74, 0.5f));
  h.bronze = s.AddMaterial(Mat(Pattern::Bronze, 0x9A7A40, 0.4f, 0.6f));
  h.darkBronze = s.AddMaterial(Mat(Pattern::Bronze, 0x5E4822, 0.4f, 0.5f));
  h.gilt = s.AddMaterial(Mat(Pattern::Bronze, 0xA88A50, 0.3f, 0.4f));
  h.v.Slab(s, -900, -900, 1900, 1700, kWall, 0.3f, h.wall);
  if (sunlit) {
    // The sun through the west windows falls on the east wall's boards from behind the player.
    s.lights.push_back({{-0.3f, 0.75f, -0.6f}, {0.72f, 0.57f, 0.4f}, 0.012f, true});
    s.lights.push_back({{0.8f, 4.2f, -1.0f}, {0.25f, 0.25f, 0.24f}, 1.5f, false});
  } else {
    // The west wall lies out of the sun: the sky through the windows above, the fires' glow from the right.
    s.lights.push_back({{0.5f, 4.0f, -2.0f}, {0.8f, 0.76f, 0.68f}, 1.5f, false});
    s.lights.push_back({{3.5f, -0.2f, -3.0f}, {0.7f, 0.36f, 0.12f}, 0.3f, false});
  }
  s.ambient = {0.02f, 0.02f, 0.022f};
  s.exposure = 0.9f;
  return h;
}

// A board's stone surround, the wooden panel standing out of it and the ledge below: as the hall builds them.
void Surround(HallPanelScene& h, float left, float top, float right, float bottom, float border, float ledgeTop,
              float ledgeBottom, float ledgeGrow) {
  h.v.Slab(h.s, left - border, top - border, right + border, bottom + border, -0.02f, 0.18f, h.stone);  // to the wall
  h.v.Slab(h.s, left, top, right, bottom, 0.06f, 0.08f, h.walnut);
  h.v.Slab(h.s, left - border - ledgeGrow, ledgeTop, right + border + ledgeGrow, ledgeBottom, 0.14f, 0.34f, h.stone);
}

// A bronze plate on the wall or a panel, its face over picture pixels left..right, top..bottom, `lift` out.
void Plate(HallPanelScene& h, float left, float top, float right, float bottom, float lift) {
  h.v.Slab(h.s, left - 5, top - 5, right + 5, bottom + 5, lift, 0.02f, h.darkBronze);
  h.v.Slab(h.s, left, top, right, bottom, lift + 0.006f, 0.006f, h.bronze);
  if (bottom - top < 60) return;  // too small for rivets beside its words
  for (float x : {left + 9, right - 9})
    for (float y : {top + 9, bottom - 9}) h.s.Sphere(h.v.At(x, y, lift + 0.006f), h.v.Size(3.5f, lift), h.darkBronze);
}

// The engraved words of a plate, centred on column cx from row `first`, `step` rows apart (an empty line skips).
void Engrave(PixelBuffer& px, const std::vector<std::string>& lines, float cx, float first, float step, int size,
             int left, int top, int right, int bottom) {
  boards::Sheen(px, left, top, right, bottom, 0.3f);
  const Cut cut{1.2f, 0.6f, 1.0f, false, true, Col(0x2A1A0C)};
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty())
      boards::CarveText(px, velmora::kSerifFont, size, lines[i], cx, first + step * static_cast<float>(i), cut);
}

void EngravePlate(PixelBuffer& px, const std::vector<std::string>& lines, int left, int top, int right, int bottom,
                  int size = 17) {
  const float step = static_cast<float>(size) * 1.45f;
  const float first = (static_cast<float>(top + bottom) - step * static_cast<float>(lines.size() - 1)) / 2.0f;
  Engrave(px, lines, (static_cast<float>(left + right) + 1.0f) / 2.0f, first, step, size, left, top, right, bottom);
}

// A round socket in a panel, where a piece's picture sits: a bronze ring round a dark hollow.
void Socket(HallPanelScene& h, float cx, float cy, float lift) {
  h.v.Disc(h.s, cx, cy, 24, lift, 0.008f, h.bronze, 26);
}
void Hollow(PixelBuffer& px, float cx, float cy, float r) {
  Carve(px,
        boards::ShapeMask(static_cast<int>(cx - r) - 4, static_cast<int>(cy - r) - 4, static_cast<int>(cx + r) + 5,
                          static_cast<int>(cy + r) + 5, [=](float x, float y) { return SdCircle(x, y, cx, cy, r); }),
        Cut{2.0f, 0.15f, 3.0f, false, true, Col(0x140C06)});
}

// The memory panel in its surround: sixteen gilt plates on dark wood, which the puzzle lights; dull while they
// wait for their turn.
HallPanelScene MemoryPanel(bool awake) {
  HallPanelScene h = HallWall(true);
  Surround(h, 272, 176, 740, 642, 26, 662, 690, 20);
  h.v.Slab(h.s, 292, 196, 720, 622, 0.07f, 0.01f, h.darkWood);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const layout::Box b = layout::MemoryPlate(r, c);
      const float l = static_cast<float>(b.left), t = static_cast<float>(b.top), rr = static_cast<float>(b.right),
                  bb = static_cast<float>(b.bottom);
      h.v.Slab(h.s, l - 4, t - 4, rr + 4, bb + 4, 0.074f, 0.004f, h.darkBronze);
      h.v.Slab(h.s, l + 1, t + 1, rr - 1, bb - 1, 0.078f, 0.004f, awake ? h.gilt : h.darkBronze);
    }
  return h;
}

}  // namespace

PixelBuffer CounterBoard(const WorldOptions& options) {
  HallPanelScene h = HallWall(false);
  const int light = h.s.AddMaterial(Mat(Pattern::Bronze, 0xB89A60, 0.3f, 0.4f));
  const int dark = h.s.AddMaterial(Mat(Pattern::Wood, 0x2E1A0E, 0.3f, 0.3f));
  const layout::Box first = layout::CounterSquare(0, 0), last = layout::CounterSquare(7, 7);
  // The panel in its surround, the chequer's bronze frame, its squares inlaid exactly where each cell's click wins.
  // The waiting counters rest on the ledge below: their discs take picture rows 671 to 709.
  Surround(h, 274, 184, 755, 650, 24, 664, 712, 20);
  h.v.Slab(h.s, static_cast<float>(first.left) - 10, static_cast<float>(first.top) - 10,
           static_cast<float>(last.right) + 10, static_cast<float>(last.bottom) + 10, 0.068f, 0.008f, h.bronze);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const layout::Box b = layout::CounterSquare(i, j);
      h.v.Slab(h.s, static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right),
               static_cast<float>(b.bottom), 0.071f, 0.004f, (i + j) % 2 ? light : dark);
    }
  Plate(h, 50, 292, 218, 488, kOnWall);
  PixelBuffer px = boards::Render(h.s, h.v, options);
  EngravePlate(px, {"Set all eight", "counters down", "so that no two", "share a row,", "a column or", "a diagonal."},
               56, 292, 224, 488);
  boards::Vignette(px, 0.3f);
  boards::BackBand(px, kCounterBandTop);
  return px;
}

PixelBuffer NumberBoard(const WorldOptions& options) {
  HallPanelScene h = HallWall(true);
  // The panel, the hidden row behind its bronze band, four rows of sockets with their score plates.
  Surround(h, 240, 150, 748, 688, 24, 700, 760, 0);
  h.v.Slab(h.s, 268, 186, 720, 258, 0.068f, 0.008f, h.darkBronze);
  h.v.Slab(h.s, 272, 190, 716, 254, 0.072f, 0.004f, h.darkWood);
  const float hiddenY = layout::kNumberHiddenY + 22.0f + kToPicture;
  for (int x : layout::kNumberHiddenX) Socket(h, x + 32.0f, hiddenY, 0.076f);
  for (int r = 0; r < 4; ++r) {
    const float y = layout::kNumberRowY[r] + 22.0f + kToPicture;
    for (int x : layout::kNumberGuessX) Socket(h, x + 32.0f, y, 0.068f);
    const float sx = static_cast<float>(layout::kNumberScoreX);
    h.v.Slab(h.s, sx + 3, y - 13, sx + 61, y + 12, 0.066f, 0.006f, h.bronze);
  }
  // TRY: a bronze plate on the ledge's face, over its click area in the rows the bottom bar leaves.
  using layout::kSubmitBottom, layout::kSubmitLeft, layout::kSubmitRight, layout::kSubmitTop;
  const int tryBottom = std::min(kSubmitBottom, layout::kLastVisiblePictureRow) - 2;
  Plate(h, kSubmitLeft + 6.0f, kSubmitTop + 6.0f, kSubmitRight - 6.0f, tryBottom - 4.0f, 0.14f);
  // The way back: a plate of its own on the wall beside the board.
  using layout::kNumberBackBottom, layout::kNumberBackLeft, layout::kNumberBackRight, layout::kNumberBackTop;
  Plate(h, kNumberBackLeft + 6.0f, kNumberBackTop + 6.0f, kNumberBackRight - 6.0f, kNumberBackBottom - 12.0f, kOnWall);
  Plate(h, 796, 190, 982, 462, kOnWall);
  PixelBuffer px = boards::Render(h.s, h.v, options);

  for (int x : layout::kNumberHiddenX) Hollow(px, x + 32.0f, hiddenY, 19);
  const Cut gilt{1.3f, 0.7f, 1.2f, false, true, Col(0xE2C27A)};
  const char* marks[4] = {"I", "II", "III", "IV"};
  for (int r = 0; r < 4; ++r) {
    const float y = layout::kNumberRowY[r] + 22.0f + kToPicture;
    for (int x : layout::kNumberGuessX) Hollow(px, x + 32.0f, y, 19);
    boards::CarveText(px, velmora::kSerifBoldFont, 20, marks[r], 272, y, gilt);
    const float sx = static_cast<float>(layout::kNumberScoreX);
    boards::Sheen(px, static_cast<int>(sx) + 3, static_cast<int>(y) - 13, static_cast<int>(sx) + 61,
                  static_cast<int>(y) + 12, 0.3f);
    for (int k = 0; k < 4; ++k) Hollow(px, sx + 14.0f + 12.0f * static_cast<float>(k), y, 5);
  }
  // Once the hidden numbers show, the board waits for one more press to give up its result.
  boards::CarveText(px, velmora::kSerifFont, 16, "all four found? press the board once more", 494, 298, gilt);
  boards::CarveText(px, velmora::kSerifBoldFont, 18, "1      2      3      4      5", 494, 168, gilt);
  boards::Sheen(px, kSubmitLeft + 1, kSubmitTop + 1, kSubmitRight - 1, tryBottom, 0.3f);
  boards::CarveText(px, velmora::kSerifBoldFont, 16, "TRY", (kSubmitLeft + kSubmitRight + 1) / 2.0f,
                    (kSubmitTop + tryBottom + 1) / 2.0f, Cut{1.2f, 0.6f, 1.0f, false, true, Col(0x2A1A0C)});
  EngravePlate(px, {"step back"}, kNumberBackLeft + 6, kNumberBackTop + 6, kNumberBackRight - 6,
               kNumberBackBottom - 12);
  EngravePlate(px,
               {"Four runes hide", "under the top row.", "", "Click a stone to", "turn it, 1 to 5;",
                "then TRY the row.", "", "Each bright dot:", "a rune in its", "right place."},
               796, 190, 982, 462, 16);
  boards::Vignette(px, 0.3f);
  return px;
}

PixelBuffer MemoryBoard(const WorldOptions& options) {
  HallPanelScene h = MemoryPanel(true);
  Plate(h, 38, 262, 222, 470, kOnWall);
  PixelBuffer px = boards::Render(h.s, h.v, options);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const layout::Box b = layout::MemoryPlate(r, c);
      boards::Sheen(px, b.left + 1, b.top + 1, b.right - 1, b.bottom - 1, 0.5f);
    }
  EngravePlate(
      px,
      {"Watch the", "squares light,", "then touch them", "in the same order.", "", "Ten rounds,", "each one longer."},
      52, 262, 232, 470);
  boards::Vignette(px, 0.3f);
  boards::BackBand(px, kBackBandTop);
  return px;
}

PixelBuffer MemoryBoardWaiting(const WorldOptions& options) {
  HallPanelScene h = MemoryPanel(false);
  // A plate fixed across the squares while they wait for their turn.
  Plate(h, 300, 352, 712, 466, 0.085f);
  PixelBuffer px = boards::Render(h.s, h.v, options);
  Engrave(px, {"The squares sleep."}, 506.5f, 386, 0, 26, 300, 352, 712, 466);
  boards::CarveText(px, velmora::kSerifFont, 19, "They wake when the first", 506.5f, 422,
                    Cut{1.2f, 0.6f, 1.0f, false, true, Col(0x2A1A0C)});
  boards::CarveText(px, velmora::kSerifFont, 19, "two fires of the hall burn.", 506.5f, 446,
                    Cut{1.2f, 0.6f, 1.0f, false, true, Col(0x2A1A0C)});
  boards::Vignette(px, 0.3f);
  boards::BackBand(px, kBackBandTop);
  return px;
}

}  // namespace world
