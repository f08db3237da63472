/*
 * Paints the flat pictures of the interface and the puzzles and saves them under one directory.
 * Each painter builds its own PixelBuffer from distance-field shapes, rectangles and text, laid
 * from back to front, so the order of the paint calls decides what stays visible.
 * WriteInterfacePictures drives them all, takes file names from shared asset tables, and writes
 * the five panels as PNG and the rest as DDS. Much of the geometry follows click areas or shared
 * layout constants, so moving a shape can part it from the area that reacts to it.
 */
#include "FlatPictures.h"

#include <cmath>

#include "Paint.h"
#include "Text.h"
#include "WorldFiles.h"
#include "graphics/GlyphGrid.h"
#include "media/Picture.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "ui/InterfaceAssets.h"

namespace world {

namespace assets = velmora::assets;
namespace {

using velmora::kSansBoldFont;
using velmora::kSerifBoldFont;
using velmora::kSerifFont;
using velmora::PixelBuffer;

const Rgba kInk = Col(0x2A1E14), kParchment = Col(0xE9DDBF);

// A white shape with a dark outline, as cursors are drawn.
void Outlined(PixelBuffer& px, const float* pts, int n) {
  // Taking 1.6 from the distance pushes the edge 1.6 pixels outwards. The light shape painted next
  // covers all but that rim, which becomes the outline. Here n counts points, not floats: seven
  // points are fourteen numbers.
  PaintShape(
      px, 0, 0, 128, 128, [=](float x, float y) { return SdPolygon(x, y, pts, n) - 1.6f; },
      [](float, float) { return Col(0x101010); });
  PaintShape(
      px, 0, 0, 128, 128, [=](float x, float y) { return SdPolygon(x, y, pts, n); },
      [](float x, float y) {
        // Brightness drops by 0.18 over 60 rows and gains 0.05 over 60 columns. At (20, 40) it is
        // 1 - 0.12 + 0.017, about 0.90.
        const float v = 1.0f - 0.18f * (y / 60.0f) + 0.05f * (x / 60.0f);
        return Rgba{0.98f * v, 0.95f * v, 0.86f * v, 1};
      });
}

// The arrows keep their points within the first 44 pixels of the 128-pixel canvas, while the peg
// is centred on (64, 64). A kind without a case of its own gets the step-back arrow.
PixelBuffer Cursor(int kind) {
  PixelBuffer px = Canvas(128, 128);
  switch (kind) {
    case velmora::CursorNeutral: {  // the pointer: an arrow whose tip is the hotspot
      const float p[] = {1, 1, 1, 34, 9, 26, 15, 40, 21, 37, 15, 24, 26, 24};
      Outlined(px, p, 7);
      break;
    }
    case velmora::CursorLeft: {  // turn left
      const float p[] = {2, 20, 20, 2, 20, 13, 44, 13, 44, 27, 20, 27, 20, 38};
      Outlined(px, p, 7);
      break;
    }
    case velmora::CursorRight: {  // turn right
      // This is the left arrow mirrored by x = 46 - x, so its tip moves from 2 to 44. The forward
      // arrow is the left one with x and y swapped, and the step-back arrow is the forward one
      // mirrored by y = 46 - y. A change to one shape has to be carried through the others to keep
      // them matched.
      const float p[] = {44, 20, 26, 2, 26, 13, 2, 13, 2, 27, 26, 27, 26, 38};
      Outlined(px, p, 7);
      break;
    }
    case velmora::CursorForward: {  // walk forward
      const float p[] = {20, 2, 38, 20, 27, 20, 27, 44, 13, 44, 13, 20, 2, 20};
      Outlined(px, p, 7);
      break;
    }
    case velmora::CursorPeg: {  // a peg in the hand, centred on the hotspot
      // The dark disc goes down first and is larger and 2 pixels lower than the peg. It shows 1
      // pixel above the peg (42 against 43) and 5 below it (86 against 81), which reads as a
      // shadow.
      PaintShape(
          px, 30, 30, 98, 98, [](float x, float y) { return SdCircle(x, y, 64, 64, 22); },
          [](float, float) { return Col(0x101010, 0.6f); });
      PaintShape(
          px, 30, 30, 98, 98, [](float x, float y) { return SdCircle(x, y, 64, 62, 19); },
          [](float x, float y) {
            // The light falls off from a point up and left of the centre. The far rim is almost 30
            // pixels from it, where the formula would go below zero, so the clamp holds the shade
            // at 0.25.
            const float l = std::clamp(1.2f - std::hypot(x - 57, y - 54) / 22.0f, 0.25f, 1.2f);
            return Rgba{0.85f * l, 0.65f * l, 0.35f * l, 1};
          });
      break;
    }
    default: {  // step back (CursorBackwards)
      const float p[] = {20, 44, 38, 26, 27, 26, 27, 2, 13, 2, 13, 26, 2, 26};
      Outlined(px, p, 7);
      break;
    }
  }
  return px;
}

// The icon number is the button's index in WriteInterfacePictures, so its cases must keep the
// order of the labels there. Index 3, EXIT, has no case and takes the door from the default
// branch.
PixelBuffer MenuButtonPicture(const char* label, int icon, bool hot) {
  PixelBuffer px = Canvas(64, 64);
  const Rgba face = hot ? Col(0xB8925A) : Col(0x5E574D);
  Plaque(px, 32, 32, 30, 30, 8, face, 5);
  const Rgba mark = hot ? Col(0xFFF3C8) : Col(0xD9CFBF);
  switch (icon) {
    case 0: {  // an open book
      // The pages end at column 31 and start again at 33, and the face showing through between
      // them forms the spine.
      const float l[] = {12, 18, 31, 22, 31, 40, 12, 36};
      const float r[] = {52, 18, 33, 22, 33, 40, 52, 36};
      PaintShape(
          px, 0, 0, 64, 64, [&](float x, float y) { return SdPolygon(x, y, l, 4); },
          [=](float, float) { return mark; });
      PaintShape(
          px, 0, 0, 64, 64, [&](float x, float y) { return SdPolygon(x, y, r, 4); },
          [=](float, float) { return mark; });
      break;
    }
    case 1: {  // an arrow into a chest
      const float a[] = {27, 12, 37, 12, 37, 24, 43, 24, 32, 34, 21, 24, 27, 24};
      PaintShape(
          px, 0, 0, 64, 64, [&](float x, float y) { return SdPolygon(x, y, a, 7); },
          [=](float, float) { return mark; });
      FillRect(px, 16, 35, 48, 41, mark);
      break;
    }
    case 2: DrawText(px, kSerifBoldFont, 26, "?", 32, 26, mark, true); break;
    case 4: {  // three sliders
      for (int i = 0; i < 3; ++i) {
        // Tracks lie at rows 16, 25 and 34 with knobs centred on columns 24, 38 and 30. A knob
        // reaches 3 pixels above and below its 2-pixel track.
        const int y = 16 + i * 9, knob = i == 1 ? 38 : i == 0 ? 24 : 30;
        FillRect(px, 16, y, 48, y + 2, mark);
        FillRect(px, knob - 3, y - 3, knob + 3, y + 5, mark);
      }
      break;
    }
    default: {  // a door ajar
      // The frame is a solid block whose inside is painted back to the face colour, leaving 3
      // pixels at the left, top and right. Both rectangles end at row 41, so there is no sill, and
      // the leaf drawn last hangs 2 pixels below it.
      FillRect(px, 22, 12, 42, 41, mark);
      FillRect(px, 25, 15, 39, 41, face);
      const float d[] = {25, 15, 36, 18, 36, 43, 25, 41};
      PaintShape(
          px, 0, 0, 64, 64, [&](float x, float y) { return SdPolygon(x, y, d, 4); },
          [=](float, float) { return mark; });
      break;
    }
  }
  DrawText(px, kSansBoldFont, 10, label, 32, 51, mark, true);
  return px;
}

// A panel drawn at the panels' corner over the game, kPanelSize square with rounded corners.
PixelBuffer Panel(const char* title) {
  PixelBuffer px = Canvas(assets::kPanelSize, assets::kPanelSize);
  // This translucent sheet reaches 254 pixels from the centre and the parchment above it 244,
  // which leaves a dark border 10 pixels wide. The numbers are laid out for a 512-pixel square and
  // do not follow kPanelSize.
  PaintShape(
      px, 0, 0, 512, 512, [](float x, float y) { return SdRoundRect(x, y, 256, 256, 254, 254, 24); },
      [](float, float) { return Col(0x1A140E, 0.85f); });
  PaintShape(
      px, 0, 0, 512, 512, [](float x, float y) { return SdRoundRect(x, y, 256, 256, 244, 244, 18); },
      [](float x, float y) {
        // The noise is sampled at 0.02 per pixel, so one noise unit spans 50 pixels and the
        // mottling stays broad.
        const float v = 0.85f + 0.2f * Fbm(V3{x * 0.02f, y * 0.02f, 5}, 4);
        return Rgba{kParchment.r * v, kParchment.g * v, kParchment.b * v, 1};
      });
  DrawText(px, kSerifBoldFont, 30, title, 256, 60, kInk, true);
  FillRect(px, 90, 92, 422, 94, Col(0x8A6A3A));
  return px;
}

PixelBuffer SlotPanel(bool save) {
  PixelBuffer px = Panel(save ? "Save your journey" : "Return to a journey");
  DrawText(px, kSerifFont, 17, save ? "Choose a slot to keep this moment." : "Choose a marked slot to continue.", 256,
           130, kInk, true);
  // Click areas, in panel coordinates: x 194..394 and these rows.
  const int rows[4][2] = {{272, 322}, {332, 372}, {382, 422}, {432, 472}};
  const char* names[4] = {"First slot", "Second slot", "Third slot", "Fourth slot"};
  for (int i = 0; i < 4; ++i) {
    const float cy = (rows[i][0] + rows[i][1]) / 2.0f;
    // A plaque takes its centre and half sizes. Row {272, 322} gives centre 297 and half height
    // 25. Across, it covers 184 to 404, which is 10 pixels beyond the click area on either side.
    Plaque(px, 294, cy, 110, (rows[i][1] - rows[i][0]) / 2.0f, 8, Col(0xC9B48A), 3);
    DrawText(px, kSerifBoldFont, 18, names[i], 294, cy, kInk, true);
  }
  DrawText(px, kSerifFont, 14, "Click outside the panel to close it.", 256, 492, Col(0x6A5A48), true);
  return px;
}

PixelBuffer ExitPanel() {
  PixelBuffer px = Panel("Leave Velmora?");
  DrawText(px, kSerifFont, 18, "The rooms will wait for you.", 256, 150, kInk, true);
  DrawText(px, kSerifFont, 18, "Save first if you wish to return", 256, 185, kInk, true);
  DrawText(px, kSerifFont, 18, "to this very place.", 256, 212, kInk, true);
  // Yes lies within panel x 70..285, No within 279..; both from row 370 down.
  Plaque(px, 170, 425, 85, 40, 10, Col(0x8C3A2A), 4);
  DrawText(px, kSerifBoldFont, 24, "Leave", 170, 425, Col(0xF5E6C8), true);
  // Leave covers columns 85 to 255 and Stay 305 to 475, so neither button is drawn in the strip
  // from 279 to 285 where the two click areas overlap.
  Plaque(px, 390, 425, 85, 40, 10, Col(0x3E6A3A), 4);
  DrawText(px, kSerifBoldFont, 24, "Stay", 390, 425, Col(0xF5E6C8), true);
  return px;
}

PixelBuffer AboutPanel() {
  PixelBuffer px = Panel("Velmora");
  const char* lines[] = {"An adventure of stone rooms,",
                         "old doors and quiet puzzles.",
                         "",
                         "Rest the pointer at the left or right",
                         "edge of the screen to look around.",
                         "Click where the pointer changes",
                         "to walk, open or touch.",
                         "",
                         "Everything here was drawn, lit and",
                         "sounded by the game's own generator."};
  float y = 140;
  for (const char* l : lines) {
    // An empty string draws nothing but still advances y, which makes the paragraph gaps. Ten
    // lines from 140 in steps of 28 put the last at 392, well above the closing hint at 480. Added
    // lines use up that room.
    if (*l) DrawText(px, kSerifFont, 18, l, 256, y, kInk, true);
    y += 28;
  }
  DrawText(px, kSerifFont, 14, "Click anywhere to return.", 256, 480, Col(0x6A5A48), true);
  return px;
}

PixelBuffer OptionsPanel() {
  using namespace assets::options;
  PixelBuffer px = Panel("Options");
  DrawText(px, kSerifFont, 17, "Every change counts at once and is remembered.", 256, 128, kInk, true);
  for (int r = 0; r < kRows; ++r) {
    const float cy = static_cast<float>(kRowCentre[r]);
    DrawText(px, kSerifBoldFont, 18, kLabels[r], static_cast<float>(kLabelLeft), cy - 12, kInk, false);
    const float left = kValueLeft, right = kValueRight;
    // A stepped row gets a button at either end, each 2 pixels short of its kStep-wide area on
    // both sides, and a thin rule under the gap between them. Any other row is one button over the
    // whole value width. No value text is painted in either case.
    if (Stepped(r)) {
      // - and + at the ends, the value between them
      Plaque(px, left + kStep / 2.0f, cy, kStep / 2.0f - 2, static_cast<float>(kRowHalf), 6, Col(0xC9B48A), 3);
      Plaque(px, right - kStep / 2.0f, cy, kStep / 2.0f - 2, static_cast<float>(kRowHalf), 6, Col(0xC9B48A), 3);
      FillRect(px, static_cast<int>(left) + kStep + 4, static_cast<int>(cy) + kRowHalf - 4,
               static_cast<int>(right) - kStep - 4, static_cast<int>(cy) + kRowHalf - 2, Col(0xB09A70));
    } else {
      Plaque(px, (left + right) / 2.0f, cy, (right - left) / 2.0f, static_cast<float>(kRowHalf), 8, Col(0xC9B48A), 3);
    }
  }
  Plaque(px, (kBackLeft + kBackRight) / 2.0f, (kBackTop + kBackBottom) / 2.0f, (kBackRight - kBackLeft) / 2.0f,
         (kBackBottom - kBackTop) / 2.0f, 10, Col(0x3E6A3A), 4);
  DrawText(px, kSerifBoldFont, 22, "Back", (kBackLeft + kBackRight) / 2.0f, (kBackTop + kBackBottom) / 2.0f,
           Col(0xF5E6C8), true);
  return px;
}

PixelBuffer Stone(int w, int h, int cx, int cy, float r, Rgba c, const std::string& label, Rgba ink, int size) {
  PixelBuffer px = Canvas(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  // The shadow has the stone's radius but sits 2 pixels lower, so once the stone covers it only a
  // crescent at the bottom remains.
  PaintShape(
      px, 0, 0, w, h,
      [=](float x, float y) { return SdCircle(x, y, static_cast<float>(cx), static_cast<float>(cy) + 2, r); },
      [](float, float) { return Col(0x000000, 0.45f); });
  PaintShape(
      px, 0, 0, w, h,
      [=](float x, float y) { return SdCircle(x, y, static_cast<float>(cx), static_cast<float>(cy), r); },
      [=](float x, float y) {
        // Both the light's offset and its falloff scale with r, so stones of different sizes are
        // shaded alike. The centre always comes out near 0.92, since it lies about 0.53 r from the
        // light and 1.25 - 0.53 / 1.6 = 0.92. The lower right rim would fall to about 0.29 and is
        // held at 0.45.
        const float l =
            std::clamp(1.25f - std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.4f)) / (r * 1.6f), 0.45f, 1.25f);
        return Rgba{c.r * l, c.g * l, c.b * l, 1};
      });
  if (!label.empty())
    DrawText(px, kSerifBoldFont, size, label, static_cast<float>(cx), static_cast<float>(cy), ink, true);
  return px;
}

bool Save(const std::string& dir, const char* name, const PixelBuffer& px) { return WriteDds(dir + "/" + name, px); }

// The game's font: each printable character in its cell, top-aligned (a monospaced face gives every glyph the
// same height and advance); false when the face cannot be read or a glyph does not fit its cell.
bool FontPicture(PixelBuffer& out) {
  using namespace velmora::glyphs;
  out = Canvas(kPictureWidth, kPictureHeight);
  // The loop ends only when c can step past kLast, so kLast has to stay below the largest char
  // value.
  for (char c = kFirst; c <= kLast; ++c) {
    PixelBuffer glyph;
    if (!velmora::RenderText(velmora::kMonoFont, 16, std::string(1, c), glyph)) return false;
    // The copy below has no bounds of its own, so a larger glyph would spill into the neighbouring
    // cells.
    if (static_cast<int32_t>(glyph.Width()) > kCellWidth || static_cast<int32_t>(glyph.Height()) > kCellHeight)
      return false;
    // Cells fill row by row. If there were 16 columns, cell 35 would land in column 3 of row 2.
    const int32_t cell = CellOf(c), x0 = cell % kColumns * kCellWidth, y0 = cell / kColumns * kCellHeight;
    for (uint32_t y = 0; y < glyph.Height(); ++y)
      for (uint32_t x = 0; x < glyph.Width(); ++x)
        out.Row(static_cast<uint32_t>(y0) + y)[static_cast<uint32_t>(x0) + x] = glyph.At(x, y);
  }
  return true;
}

}  // namespace

bool WriteInterfacePictures(const std::string& dir) {
  // Results are gathered with &=, which does not short-circuit, so one failed picture does not
  // stop the later ones. A false result can therefore leave a partly written set behind.
  bool ok = true;
  for (const assets::CursorFile& c : assets::kCursorFiles) ok &= Save(dir, c.file, Cursor(c.id));

  PixelBuffer font;
  // Here && does short-circuit: an incomplete font sheet is not saved.
  ok &= FontPicture(font) && Save(dir, velmora::glyphs::kFontFile, font);

  // One index ties together the label, the icon case and the kMenuButtons entry, so all three must
  // be reordered together.
  const char* labels[5] = {"OPEN", "SAVE", "ABOUT", "EXIT", "OPTIONS"};
  for (int i = 0; i < 5; ++i) {
    ok &= Save(dir, assets::kMenuButtons[i].cold, MenuButtonPicture(labels[i], i, false));
    ok &= Save(dir, assets::kMenuButtons[i].hot, MenuButtonPicture(labels[i], i, true));
  }

  // The pitch is passed along because rows in the buffer may be longer than their pixels.
  auto png = [&dir](const char* name, const PixelBuffer& px) {
    return velmora::SavePng((dir + "/" + name).c_str(), px.Data(), px.Width(), px.Height(), px.Pitch());
  };
  ok &= png(assets::kSavePanel, SlotPanel(true));
  ok &= png(assets::kLoadPanel, SlotPanel(false));
  ok &= png(assets::kExitPanel, ExitPanel());
  ok &= png(assets::kAboutPanel, AboutPanel());
  ok &= png(assets::kOptionsPanel, OptionsPanel());
  {  // the marker of a usable slot: a gem beside its row
    PixelBuffer slot = Canvas(28, 60);
    PaintShape(
        slot, 0, 0, 28, 60,
        [](float x, float y) {
          // The gem fills rows 31 to 57 only; the upper half of the 60-row picture stays
          // unpainted, and that offset places the gem within the marker.
          const float p[] = {14, 31, 26, 43, 14, 57, 2, 43};
          return SdPolygon(x, y, p, 4);
        },
        [](float x, float y) {
          const float l = std::clamp(1.3f - std::hypot(x - 10, y - 38) / 14.0f, 0.4f, 1.3f);
          return Rgba{0.2f * l, 0.55f * l, 0.35f * l, 1};
        });
    ok &= Save(dir, assets::kSlotMarker, slot);
  }

  // Keypad: the spoken digits glow in the stone's dark slot like embers, and a glow lies over a pressed key.
  for (int d = 0; d < 10; ++d) {
    PixelBuffer digit = Canvas(24, 36);
    // The faint copies are drawn at the 21 offsets within the circle; only the four corners, where
    // the sum is 8, are left out. Overlapping copies build up near the strokes and thin out at the
    // edge, and the crisp digit must come last to stay on top.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (dx * dx + dy * dy <= 5)
          DrawText(digit, kSerifBoldFont, 27, std::to_string(d), 12.0f + dx, 18.0f + dy, Col(0xFF7A1E, 0.16f), true);
    DrawText(digit, kSerifBoldFont, 27, std::to_string(d), 12, 18, Col(0xFFC866), true);
    ok &= Save(dir, assets::kDialDigits[d], digit);
  }
  {
    PixelBuffer glow = Canvas(84, 86);
    PaintShape(
        glow, 0, 0, 84, 86, [](float x, float y) { return SdRoundRect(x, y, 42, 43, 40, 41, 10); },
        [](float x, float y) {
          // Dividing by the half sizes makes the fade follow the picture's proportions. Opacity is
          // 0.55 at the centre and about 0.22 at the middle of the left edge.
          const float d = std::hypot((x - 42) / 42, (y - 43) / 43);
          return Rgba{1.0f, 0.75f, 0.3f, std::clamp(0.55f - 0.35f * d, 0.1f, 0.55f)};
        });
    ok &= Save(dir, assets::kDialHighlight, glow);
  }
  ok &= Save(dir, assets::kPeg, Stone(64, 64, 32, 22, 15, Col(0xC08A4A), "", kInk, 10));
  // Number puzzle: rune stones in the upper part of their 64-pixel squares, where drawn and clicked overlap.
  ok &= Save(dir, assets::kNumberValues[0], Stone(64, 64, 32, 22, 19, Col(0x6E6A62), "?", Col(0xD8D0C0), 20));
  // Entry 0 is the question mark, so a value is its own index in kNumberValues, while tints starts
  // at zero: value 3 uses tints[2].
  for (int v = 1; v <= 5; ++v) {
    const uint32_t tints[5] = {0xB04A3A, 0xC9A040, 0x4A8A4A, 0x3A6AB0, 0x8A4AA0};
    ok &= Save(dir, assets::kNumberValues[v],
               Stone(64, 64, 32, 22, 19, Col(tints[v - 1]), std::to_string(v), Col(0xFFF6E0), 20));
  }
  for (int s = 0; s <= 4; ++s) {
    PixelBuffer score = Canvas(64, 64);
    // The first s of the four lamps are lit. A score of 2 lights those at columns 14 and 26 and
    // leaves 38 and 50 dark.
    for (int k = 0; k < 4; ++k) {
      const float cx = 14.0f + 12.0f * static_cast<float>(k);
      const bool lit = k < s;
      PaintShape(
          score, 0, 0, 64, 64, [=](float x, float y) { return SdCircle(x, y, cx, 22, 5); },
          [=](float, float) { return lit ? Col(0xFFD66A) : Col(0x3A342C); });
    }
    ok &= Save(dir, assets::kNumberScores[s], score);
  }
  // Counter puzzle: a counter sits inside its square, which lies right of and around the cell's corner (where
  // the cell's click wins); the flash is a red veil over the part of the square below the corner.
  {
    using namespace velmora::layout;
    // Polished jade: it stands out from the board's gilt and its dark wood alike, and is no colour of the flash.
    ok &= Save(dir, assets::kCounter,
               Stone(64, 48, kCounterDiscX, kCounterDiscY, kCounterDiscRadius, Col(0x3A8A5A), "", kInk, 10));
    PixelBuffer flash = Canvas(64, 48);
    // The left edge is tied to the disc's centre, so the veil follows when the layout moves the
    // counter. Its opacity of 0.45 lets what lies beneath show through.
    FillRect(flash, kCounterDiscX - 25, 0, 64, 45, Col(0xFF3020, 0.45f));
    ok &= Save(dir, assets::kCounterHighlight, flash);
  }
  {  // a lit memory square: over its plate
    using namespace velmora::layout;
    // These have to be constexpr because the lambdas below read them without capturing; a plain
    // const float would need a capture.
    constexpr float c = kSquareInset + kSquareSize / 2.0f, half = kSquareSize / 2.0f;
    constexpr float cy = kSquareSize / 2.0f + 16.0f;  // the plate starts 16 rows below where the square is drawn
    PixelBuffer lit = Canvas(100, 100);
    PaintShape(
        lit, 0, 0, 100, 100, [](float x, float y) { return SdRoundRect(x, y, c, cy, half, half, 10); },
        [](float x, float y) {
          // The tint runs from pale yellow at the centre towards orange: 50 pixels out, green has
          // dropped from 0.92 to 0.62 and blue from 0.55 to 0.25.
          const float d = std::hypot(x - c, y - cy) / 50.0f;
          return Rgba{1.0f, 0.92f - 0.3f * d, 0.55f - 0.3f * d, 0.95f};
        });
    ok &= Save(dir, assets::kMemorySquare, lit);
  }
  return ok;
}

}  // namespace world
