#pragma once
// The game's own font: one picture holding the printable ASCII characters in a grid of equal cells, white, with
// each glyph's coverage as alpha, drawn by the world generator from a monospaced face. One home for the generator,
// the checker and the game.
#include <cstdint>

namespace velmora::glyphs {

inline constexpr const char* kFontFile = "font.dds";
inline constexpr int32_t kCellWidth = 10, kCellHeight = 20;
inline constexpr int32_t kColumns = 16, kRows = 6;
inline constexpr char kFirst = ' ', kLast = '~';
inline constexpr int32_t kPictureWidth = kCellWidth * kColumns, kPictureHeight = kCellHeight * kRows;

// The cell of a character; characters the font lacks are shown as '?'.
constexpr int32_t CellOf(char c) { return c >= kFirst && c <= kLast ? c - kFirst : '?' - kFirst; }
static_assert(kLast - kFirst + 1 <= kColumns * kRows);

}  // namespace velmora::glyphs
