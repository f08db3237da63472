#include "Pictures.h"

#include <cmath>

#include "Files.h"
#include "Paint.h"
#include "Text.h"
#include "graphics/GlyphGrid.h"
#include "media/Picture.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "ui/InterfaceAssets.h"

namespace world {

namespace assets = velmora::assets;
namespace {

using velmora::kSansBoldFont;
using velmora::kSansFont;
using velmora::kSerifBoldFont;
using velmora::kSerifFont;
using velmora::PixelBuffer;

const Rgba kInk = Col(0x2A1E14), kGold = Col(0xE8C46A), kParchment = Col(0xE9DDBF), kStone = Col(0x8C877D);

// A white shape with a dark outline, as cursors are drawn.
void Outlined(PixelBuffer& px, const float* pts, int n) {
  PaintShape(
      px, 0, 0, 128, 128, [=](float x, float y) { return SdPolygon(x, y, pts, n) - 1.6f; },
      [](float, float) { return Col(0x101010); });
  PaintShape(
      px, 0, 0, 128, 128, [=](float x, float y) { return SdPolygon(x, y, pts, n); },
      [](float x, float y) {
        const float v = 1.0f - 0.18f * (y / 60.0f) + 0.05f * (x / 60.0f);
        return Rgba{0.98f * v, 0.95f * v, 0.86f * v, 1};
      });
}

PixelBuffer Cursor(int kind) {
  PixelBuffer px = Canvas(128, 128);
  switch (kind) {
    case 0: {  // the pointer: an arrow whose tip is the hotspot
      const float p[] = {1, 1, 1, 34, 9, 26, 15, 40, 21, 37, 15, 24, 26, 24};
      Outlined(px, p, 7);
      break;
    }
    case 1: {  // turn left
      const float p[] = {2, 20, 20, 2, 20, 13, 44, 13, 44, 27, 20, 27, 20, 38};
      Outlined(px, p, 7);
      break;
    }
    case 2: {  // turn right
      const float p[] = {44, 20, 26, 2, 26, 13, 2, 13, 2, 27, 26, 27, 26, 38};
      Outlined(px, p, 7);
      break;
    }
    case 3: {  // walk forward
      const float p[] = {20, 2, 38, 20, 27, 20, 27, 44, 13, 44, 13, 20, 2, 20};
      Outlined(px, p, 7);
      break;
    }
    case 4: {  // a peg in the hand, centred on the hotspot
      PaintShape(
          px, 30, 30, 98, 98, [](float x, float y) { return SdCircle(x, y, 64, 64, 22); },
          [](float, float) { return Col(0x101010, 0.6f); });
      PaintShape(
          px, 30, 30, 98, 98, [](float x, float y) { return SdCircle(x, y, 64, 62, 19); },
          [](float x, float y) {
            const float l = std::clamp(1.2f - std::hypot(x - 57, y - 54) / 22.0f, 0.25f, 1.2f);
            return Rgba{0.85f * l, 0.65f * l, 0.35f * l, 1};
          });
      break;
    }
    default: {  // step back
      const float p[] = {20, 44, 38, 26, 27, 26, 27, 2, 13, 2, 13, 26, 2, 26};
      Outlined(px, p, 7);
      break;
    }
  }
  return px;
}

PixelBuffer MenuButtonPicture(const char* label, int icon, bool hot) {
  PixelBuffer px = Canvas(64, 64);
  const Rgba face = hot ? Col(0xB8925A) : Col(0x5E574D);
  Plaque(px, 32, 32, 30, 30, 8, face, 5);
  const Rgba mark = hot ? Col(0xFFF3C8) : Col(0xD9CFBF);
  switch (icon) {
    case 0: {  // an open book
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
        const int y = 16 + i * 9, knob = i == 1 ? 38 : i == 0 ? 24 : 30;
        FillRect(px, 16, y, 48, y + 2, mark);
        FillRect(px, knob - 3, y - 3, knob + 3, y + 5, mark);
      }
      break;
    }
    default: {  // a door ajar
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

// A panel drawn at (256, 128) over the game, 512 x 512 with rounded corners.
PixelBuffer Panel(const char* title) {
  PixelBuffer px = Canvas(512, 512);
  PaintShape(
      px, 0, 0, 512, 512, [](float x, float y) { return SdRoundRect(x, y, 256, 256, 254, 254, 24); },
      [](float, float) { return Col(0x1A140E, 0.85f); });
  PaintShape(
      px, 0, 0, 512, 512, [](float x, float y) { return SdRoundRect(x, y, 256, 256, 244, 244, 18); },
      [](float x, float y) {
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
  PaintShape(
      px, 0, 0, w, h,
      [=](float x, float y) { return SdCircle(x, y, static_cast<float>(cx), static_cast<float>(cy) + 2, r); },
      [](float, float) { return Col(0x000000, 0.45f); });
  PaintShape(
      px, 0, 0, w, h,
      [=](float x, float y) { return SdCircle(x, y, static_cast<float>(cx), static_cast<float>(cy), r); },
      [=](float x, float y) {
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
  for (char c = kFirst; c <= kLast; ++c) {
    PixelBuffer glyph;
    if (!velmora::RenderText(velmora::kMonoFont, 16, std::string(1, c), glyph)) return false;
    if (static_cast<int32_t>(glyph.Width()) > kCellWidth || static_cast<int32_t>(glyph.Height()) > kCellHeight)
      return false;
    const int32_t cell = CellOf(c), x0 = cell % kColumns * kCellWidth, y0 = cell / kColumns * kCellHeight;
    for (uint32_t y = 0; y < glyph.Height(); ++y)
      for (uint32_t x = 0; x < glyph.Width(); ++x)
        out.Row(static_cast<uint32_t>(y0) + y)[static_cast<uint32_t>(x0) + x] = glyph.At(x, y);
  }
  return true;
}

}  // namespace

bool WriteInterfacePictures(const std::string& dir) {
  bool ok = true;
  for (int i = 0; i < 6; ++i) ok &= Save(dir, assets::kCursorFiles[i].file, Cursor(i));

  PixelBuffer font;
  ok &= FontPicture(font) && Save(dir, velmora::glyphs::kFontFile, font);

  const char* labels[5] = {"OPEN", "SAVE", "ABOUT", "EXIT", "OPTIONS"};
  for (int i = 0; i < 5; ++i) {
    ok &= Save(dir, assets::kMenuButtons[i].cold, MenuButtonPicture(labels[i], i, false));
    ok &= Save(dir, assets::kMenuButtons[i].hot, MenuButtonPicture(labels[i], i, true));
  }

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
          const float p[] = {14, 31, 26, 43, 14, 57, 2, 43};
          return SdPolygon(x, y, p, 4);
        },
        [](float x, float y) {
          const float l = std::clamp(1.3f - std::hypot(x - 10, y - 38) / 14.0f, 0.4f, 1.3f);
          return Rgba{0.2f * l, 0.55f * l, 0.35f * l, 1};
        });
    ok &= Save(dir, assets::kSlotMarker, slot);
  }

  // Keypad: amber digits for the display, and a glow over a pressed key's lower part.
  for (int d = 0; d < 10; ++d) {
    PixelBuffer digit = Canvas(24, 36);
    DrawText(digit, kSansBoldFont, 26, std::to_string(d), 12, 18, Col(0xFFB53D), true);
    ok &= Save(dir, assets::kDialDigits[d], digit);
  }
  {
    PixelBuffer glow = Canvas(84, 86);
    PaintShape(
        glow, 0, 0, 84, 86, [](float x, float y) { return SdRoundRect(x, y, 42, 43, 40, 41, 10); },
        [](float x, float y) {
          const float d = std::hypot((x - 42) / 42, (y - 43) / 43);
          return Rgba{1.0f, 0.75f, 0.3f, std::clamp(0.55f - 0.35f * d, 0.1f, 0.55f)};
        });
    ok &= Save(dir, assets::kDialHighlight, glow);
  }
  ok &= Save(dir, assets::kPeg, Stone(64, 64, 32, 22, 15, Col(0xC08A4A), "", kInk, 10));
  // Number puzzle: rune stones in the upper part of their 64-pixel squares, where drawn and clicked overlap.
  ok &= Save(dir, assets::kNumberValues[0], Stone(64, 64, 32, 22, 19, Col(0x6E6A62), "?", Col(0xD8D0C0), 20));
  for (int v = 1; v <= 5; ++v) {
    const uint32_t tints[5] = {0xB04A3A, 0xC9A040, 0x4A8A4A, 0x3A6AB0, 0x8A4AA0};
    ok &= Save(dir, assets::kNumberValues[v],
               Stone(64, 64, 32, 22, 19, Col(tints[v - 1]), std::to_string(v), Col(0xFFF6E0), 20));
  }
  for (int s = 0; s <= 4; ++s) {
    PixelBuffer score = Canvas(64, 64);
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
    ok &= Save(dir, assets::kCounter,
               Stone(64, 48, kCounterDiscX, kCounterDiscY, kCounterDiscRadius, Col(0x2F4A7A), "", kInk, 10));
    PixelBuffer flash = Canvas(64, 48);
    FillRect(flash, kCounterDiscX - 25, 0, 64, 45, Col(0xFF3020, 0.45f));
    ok &= Save(dir, assets::kCounterHighlight, flash);
  }
  {  // a lit memory square: over its plate
    using namespace velmora::layout;
    constexpr float c = kSquareInset + kSquareSize / 2.0f, half = kSquareSize / 2.0f;
    constexpr float cy = kSquareSize / 2.0f + 16.0f;  // the plate starts 16 rows below where the square is drawn
    PixelBuffer lit = Canvas(100, 100);
    PaintShape(
        lit, 0, 0, 100, 100, [](float x, float y) { return SdRoundRect(x, y, c, cy, half, half, 10); },
        [](float x, float y) {
          const float d = std::hypot(x - c, y - cy) / 50.0f;
          return Rgba{1.0f, 0.92f - 0.3f * d, 0.55f - 0.3f * d, 0.95f};
        });
    ok &= Save(dir, assets::kMemorySquare, lit);
  }
  return ok;
}

namespace {

// The label of a way back along the bottom from row `band`, in the rows the bottom bar leaves visible.
void StepBackLabel(PixelBuffer& px, int band, Rgba colour) {
  const int row = (band + velmora::layout::kLastVisiblePictureRow) / 2;
  DrawText(px, kSerifFont, 18, "step back", 512.0f, static_cast<float>(row), colour, true);
}

// A wall and table surface for a puzzle node, with a band at the bottom that leads back from row `band` (none when
// `band` is 0).
PixelBuffer Backdrop(Pattern pattern, Rgba tint, int band = kBackBandTop) {
  PixelBuffer px = Canvas(2048, 770, 0xFF000000u);
  Texture(px, 0, 0, 2048, 770, pattern, tint, 60.0f);
  // Light falls from above: darken towards the bottom and the far columns.
  PaintShape(
      px, 0, 0, 2048, 770, [](float, float) { return -1.0f; },
      [](float x, float y) {
        const float dx = std::fabs(x - 512.0f) / 900.0f;
        return Rgba{0, 0, 0, std::clamp(0.15f + 0.35f * dx * dx + 0.25f * (y / 770.0f), 0.0f, 0.8f)};
      });
  if (band == 0) return px;
  FillRect(px, 0, band, 1025, 770, Col(0x000000, 0.55f));
  StepBackLabel(px, band, Col(0xD8CCB0));
  return px;
}

}  // namespace

PixelBuffer DialBoard() {
  PixelBuffer px = Backdrop(Pattern::Stone, kStone);
  Plaque(px, 474, 420, 210, 290, 14, Col(0x5A5F66), 6);  // the keypad's metal plate
  PaintShape(
      px, 300, 190, 640, 250, [](float x, float y) { return SdRoundRect(x, y, 466, 219, 160, 24, 6); },
      [](float, float) { return Col(0x0E1210); });  // display glass: digits are drawn at rows 200..236
  const auto& xs = velmora::layout::kDialKeyX;
  const auto& ys = velmora::layout::kDialKeyY;
  const char* labels[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "DEL", "OK"};
  for (int k = 0; k < 12; ++k) {
    // The key's art sits where its click area (picture rows) and the pressed glow (drawn at the same numbers as
    // screen rows, 20 rows higher on the picture) overlap, centred under the glow.
    const size_t column = static_cast<size_t>(k % 4), row = static_cast<size_t>(k / 4);
    const float cx = xs[column] + 41.0f, cy = ys[row] + 43.0f + velmora::screen::kScreenToPicture;
    Plaque(px, cx, cy, 38, 40, 9, k < 10 ? Col(0x9A968C) : (k == 10 ? Col(0x8C4A3A) : Col(0x4A7A4A)), 4);
    DrawText(px, kSansBoldFont, k < 10 ? 34 : 20, labels[k], cx, cy, Col(0x1E1A16), true);
  }
  return px;
}

PixelBuffer PegBoard() {
  PixelBuffer px = Backdrop(Pattern::Stone, Col(0x6E6258), 716);
  // A hexagonal board of dark wood holding the holes, each centred where the peg picture shows it.
  // Its lower edge stays above the way back's band (row 716), with the label below it.
  const float hex[] = {300, 120, 700, 120, 880, 415, 700, 726, 300, 726, 120, 415};
  PaintShape(
      px, 100, 100, 900, 740, [&](float x, float y) { return SdPolygon(x, y, hex, 6) - 12.0f; },
      [](float x, float y) {
        const float g = 0.8f + 0.25f * Fbm(V3{x * 0.01f, y * 0.1f, 1}, 3);
        return Rgba{0.38f * g, 0.24f * g, 0.14f * g, 1};
      });
  // What the board wants, in its free upper corner: it is a pastime that starts over when no leap is left.
  const char* rules[] = {"leap a peg over", "its neighbour", "into an empty hole;", "clear all you can"};
  for (int i = 0; i < 4; ++i)
    DrawText(px, kSerifFont, 16, rules[i], 150, 104.0f + 22.0f * static_cast<float>(i), Col(0xE8DCC0), true);
  int k = 0;
  for (int r = 0; r < 7; ++r)
    for (int i = 0; i < velmora::layout::kPegRowSize[r]; ++i, ++k) {
      const float y = static_cast<float>(velmora::layout::PegY(k, r)) + 42.0f, x = velmora::layout::kPegX[k] + 32.0f;
      PaintShape(
          px, static_cast<int>(x) - 24, static_cast<int>(y) - 24, static_cast<int>(x) + 24, static_cast<int>(y) + 24,
          [=](float px_, float py_) { return SdCircle(px_, py_, x, y, 17); },
          [](float, float) { return Col(0x120B06); });
    }
  return px;
}

PixelBuffer NumberBoard() {
  PixelBuffer px = Backdrop(Pattern::Stone, Col(0x7A7468), 0);
  Plaque(px, 480, 430, 260, 330, 16, Col(0x4E463C), 6);
  // Once the hidden numbers show, the board waits for one more press to give up its result.
  DrawText(px, kSerifFont, 15, "all four found? press the board once more", 480, 287, Col(0xD8CCB0), true);
  // How the board plays, beside it on the right, clear of the stones.
  const char* rules[] = {"Four runes hide",  "under the top row.", "", "Click a stone to",
                         "turn it, 1 to 5;", "then TRY the row.",  "", "Each bright dot:",
                         "a rune in its",    "right place."};
  for (int i = 0; i < 10; ++i)
    DrawText(px, kSerifFont, 17, rules[i], 868, 200.0f + 26.0f * static_cast<float>(i), Col(0xE8DCC0), true);
  {  // the way back, a button of its own beside the board
    using namespace velmora::layout;
    const float cx = (kNumberBackLeft + kNumberBackRight) / 2.0f, cy = (kNumberBackTop + kNumberBackBottom) / 2.0f;
    Plaque(px, cx, cy, (kNumberBackRight - kNumberBackLeft) / 2.0f, (kNumberBackBottom - kNumberBackTop) / 2.0f, 10,
           Col(0x3A332C), 4);
    DrawText(px, kSerifFont, 18, "step back", cx, cy, Col(0xD8CCB0), true);
  }
  const auto& xsHidden = velmora::layout::kNumberHiddenX;
  const auto& xs = velmora::layout::kNumberGuessX;
  const auto& ys = velmora::layout::kNumberRowY;
  auto socket = [&px](int x, int y) {
    PaintShape(
        px, x - 4, y + 16, x + 68, y + 70, [=](float a, float b) { return SdCircle(a, b, x + 32.0f, y + 42.0f, 22); },
        [](float, float) { return Col(0x1C1814); });
  };
  for (int x : xsHidden) socket(x, velmora::layout::kNumberHiddenY);
  FillRect(px, 280, 256, 650, 259, Col(0xB09060));  // the hidden row's rule
  for (int r = 0; r < 4; ++r) {
    for (int x : xs) socket(x, ys[r]);
    Plaque(px, velmora::layout::kNumberScoreX + 32, ys[r] + 42.0f, 34, 20, 6, Col(0x2A241E), 3);  // the score
  }
  // The submit button, over its click area.
  using velmora::layout::kSubmitBottom, velmora::layout::kSubmitLeft, velmora::layout::kSubmitRight,
      velmora::layout::kSubmitTop;
  // Its click area reaches under the bottom bar: the button is painted in the part a player sees.
  const int visibleBottom = std::min(kSubmitBottom, velmora::layout::kLastVisiblePictureRow);
  const float bx = (kSubmitLeft + kSubmitRight) / 2.0f, by = (kSubmitTop + visibleBottom) / 2.0f;
  Plaque(px, bx, by, (kSubmitRight - kSubmitLeft) / 2.0f, (visibleBottom - kSubmitTop) / 2.0f, 8, Col(0xA8803A), 4);
  DrawText(px, kSansBoldFont, 14, "TRY", bx, by, Col(0x1E1A16), true);
  return px;
}

PixelBuffer CounterBoard() {
  using velmora::layout::CounterSquare;
  PixelBuffer px = Backdrop(Pattern::Wood, Col(0x8A6440), kCounterBandTop);
  const velmora::layout::Box first = CounterSquare(0, 0), last = CounterSquare(7, 7);
  FillRect(px, first.left - 12, first.top - 12, last.right + 13, last.bottom + 13, Col(0x2A1A0E));
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const velmora::layout::Box b = CounterSquare(i, j);
      FillRect(px, b.left, b.top, b.right + 1, b.bottom + 1, (i + j) % 2 ? Col(0x3A2616) : Col(0xD8C49A));
    }
  // The tray of waiting counters, drawn from x 250 at screen row 650: its discs take picture rows 671 to 709.
  Plaque(px, 505, 690, 265, 22, 10, Col(0x4A3A2A), 4);
  const char* rules[] = {"Set all eight", "counters down", "so that no two",
                         "share a row,",  "a column or",   "a diagonal."};
  for (int i = 0; i < 6; ++i)
    DrawText(px, kSerifFont, 18, rules[i], 175, 260.0f + 28.0f * static_cast<float>(i), Col(0xF0E4C8), true);
  return px;
}

PixelBuffer MemoryBoard() {
  PixelBuffer px = Backdrop(Pattern::Stone, Col(0x5E6670));
  Plaque(px, 495, 420, 245, 250, 16, Col(0x2E3238), 6);
  const char* rules[] = {"Watch the", "squares light,", "then touch them", "in the same order.",
                         "",          "Ten rounds,",    "each one longer."};
  for (int i = 0; i < 7; ++i)
    DrawText(px, kSerifFont, 17, rules[i], 160, 270.0f + 26.0f * static_cast<float>(i), Col(0xE8ECF0), true);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const velmora::layout::Box b = velmora::layout::MemoryPlate(r, c);
      Plaque(px, (b.left + b.right) / 2.0f, (b.top + b.bottom) / 2.0f, (b.right - b.left) / 2.0f,
             (b.bottom - b.top) / 2.0f, 10, Col(0x4A4E58), 4);
    }
  return px;
}

namespace {

// A dusk sky over a dark wall: the backdrop of the two ending pictures.
PixelBuffer Dusk() {
  PixelBuffer px = Canvas(2048, 770, 0xFF000000u);
  PaintShape(
      px, 0, 0, 2048, 770, [](float, float) { return -1.0f; },
      [](float x, float y) {
        const float t = y / 770.0f, glow = std::exp(-((x - 512.0f) * (x - 512.0f)) / (2.0f * 380.0f * 380.0f));
        return Rgba{0.10f + 0.30f * t * glow, 0.09f + 0.16f * t * glow, 0.16f + 0.05f * t, 1};
      });
  return px;
}

}  // namespace

PixelBuffer EndingBoard() {
  PixelBuffer px = Dusk();
  DrawText(px, kSerifBoldFont, 76, "VELMORA", 512, 170, Col(0xE8D8B0), true);
  DrawText(px, kSerifFont, 24, "The three fires burn, and every way is walked.", 512, 250, Col(0xD8CCB0), true);
  DrawText(px, kSerifFont, 24, "Thank you for playing.", 512, 290, Col(0xD8CCB0), true);
  const char* credits[] = {"made by the Velmora team", "rooms, stone and light: our own ray tracer",
                           "wind, water and fire: our own synthesiser",
                           "boards, words and puzzles: drawn by hand in code"};
  for (int i = 0; i < 4; ++i)
    DrawText(px, kSerifFont, 17, credits[i], 512, 370.0f + 34.0f * static_cast<float>(i), Col(0xB8AC94), true);
  const ButtonRect& b = kBeginAgainButton;
  const float cx = (b.left + b.right) / 2.0f, cy = (b.top + b.bottom) / 2.0f;
  Plaque(px, cx, cy, (b.right - b.left) / 2.0f, (b.bottom - b.top) / 2.0f, 12, Col(0xA8803A), 5);
  DrawText(px, kSerifBoldFont, 24, "BEGIN AGAIN", cx, cy, Col(0x1E1A16), true);
  StepBackLabel(px, kBackBandTop, Col(0x8C806C));
  return px;
}

PixelBuffer NewMorningBoard() {
  PixelBuffer px = Dusk();
  // The chamber's door, shut again: the keypad waits for its code once more.
  Plaque(px, 512, 420, 120, 210, 60, Col(0x4A3A2A), 8);
  Plaque(px, 512, 440, 92, 186, 50, Col(0x6E4628), 4);
  Plaque(px, 650, 430, 16, 22, 4, Col(0x70767E), 2);  // the keypad beside it
  DrawText(px, kSerifFont, 26, "A new morning. The chamber's door is shut once more,", 512, 130, Col(0xE8D8B0), true);
  DrawText(px, kSerifFont, 26, "and the fires of the hall are cold.", 512, 170, Col(0xE8D8B0), true);
  DrawText(px, kSerifFont, 20, "click to wake once more", 512, 672, Col(0xD8CCB0), true);
  StepBackLabel(px, kBackBandTop, Col(0x8C806C));
  return px;
}

}  // namespace world
