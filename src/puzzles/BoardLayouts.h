#pragma once
// Where each puzzle's pieces lie, in panorama picture coordinates (hit areas) and screen pixels (where pictures are
// drawn). One home for the puzzles, the world generator that paints the boards, and the tests: a layout changed here
// moves the painted board and the hit areas together.
#include <utility>

#include "state/NodeTypes.h"
#include "system/Screen.h"
#include "system/Types.h"

namespace velmora::layout {

// Dial: twelve keys in rows of four (0-9 digits, 10 delete, 11 enter); a key is hit from its corner over
// kDialKeyW x kDialKeyH pixels, bounds included.
inline constexpr int kDialKeyX[4] = {319, 403, 487, 569};
inline constexpr int kDialKeyY[3] = {277, 385, 497};
inline constexpr int kDialKeyW = 83, kDialKeyH = 105;
inline constexpr int kDialDigitX = 320, kDialDigitStep = 27, kDialDigitY = 180;  // the entered digits

// Pegs: a hexagon of 37 holes in rows of 4, 5, 6, 7, 6, 5 and 4; a hole is hit over kPegHit pixels from its corner.
inline constexpr int kPegRowSize[7] = {4, 5, 6, 7, 6, 5, 4};
inline constexpr int kPegRowY[7] = {93, 190, 285, 383, 473, 565, 650};
inline constexpr int kPegX[37] = {305, 420, 527, 643, 253, 363, 473, 583, 693, 195, 305, 419, 523,
                                  635, 747, 147, 255, 362, 470, 577, 690, 797, 200, 310, 415, 523,
                                  630, 740, 262, 365, 467, 573, 677, 311, 417, 517, 620};
inline constexpr int kPegHit = 64;
inline constexpr int PegY(int hole, int row) { return hole == 9 || hole == 14 ? 290 : kPegRowY[row]; }
// The middle link of each outer edge of the hexagon is missing.
inline constexpr std::pair<int, int> kPegAbsentLinks[6] = {{1, 2}, {4, 9}, {8, 14}, {22, 28}, {27, 32}, {34, 35}};

// Numbers: four hidden cells, four rows of four guesses, a score per row, and the submit button.
inline constexpr int kNumberHiddenX[4] = {300, 389, 477, 569};
inline constexpr int kNumberHiddenY = 180;
inline constexpr int kNumberGuessX[4] = {301, 390, 475, 565};
inline constexpr int kNumberRowY[4] = {320, 410, 505, 595};
inline constexpr int kNumberScoreX = 655;
inline constexpr int kNumberCellHit = 64;
inline constexpr int kSubmitLeft = 483, kSubmitTop = 705, kSubmitRight = 539, kSubmitBottom = 745;
inline constexpr Box kSubmitButton{kSubmitLeft, kSubmitTop, kSubmitRight, kSubmitBottom};

// Counters: an 8 x 8 board; a cell is hit over kCounterHit pixels from its corner; the waiting row below.
inline constexpr int kCounterX[8] = {292, 343, 395, 449, 501, 555, 607, 659};
inline constexpr int kCounterY[8] = {200, 249, 302, 354, 405, 460, 510, 565};
inline constexpr int kCounterHit = 64;
inline constexpr int kWaitingX = 250, kWaitingStep = 64, kWaitingY = 650;

// Memory squares: a 4 x 4 grid; a square is hit over kSquareHit pixels from its corner.
inline constexpr int kSquareX[4] = {288, 392, 495, 598};
inline constexpr int kSquareTop = 180, kSquareStep = 105;
inline constexpr int kSquareHit = 128;

// What a player must read or click lies above the bottom bar: in a node's picture, down to this row.
inline constexpr int kLastVisiblePictureRow = screen::kBarTop - 1 + screen::kScreenToPicture;

// The number board's way back: a labelled button in the lower left, clear of the board (which a press anywhere
// on ends a finished game) and right of the turn edge at screen column 100, so that the hall is not turning when
// the player arrives there.
inline constexpr int kNumberBackLeft = 104, kNumberBackTop = 664, kNumberBackRight = 214, kNumberBackBottom = 732;

// A board's pieces in the order its puzzle tries them (the first whose hit rectangle holds a point takes the click),
// each with where the world's picture of the board paints it, in picture coordinates, bounds included. Hit areas of
// neighbours overlap, so a painted piece sits where its own hit area wins: the checker holds every board to that.
using velmora::Box;
struct Piece {
  Box hit, painted;
};
inline constexpr int kMostPieces = 64;
struct Board {
  int count = 0;
  Piece pieces[kMostPieces] = {};
};

// Where a piece's own hit area wins along one axis of a grid: from the end of the previous piece's area (which is
// tried first) to the end of its own; the first piece keeps the same width.
inline constexpr Box GridWins(const int* xs, int column, const int* ys, int row, int hit, int columns, int rows) {
  auto from = [hit](const int* v, int i, int n) {
    const int pitch = n > 1 ? (i > 0 ? v[i] - v[i - 1] : v[1] - v[0]) : hit;
    return v[i] + hit + 1 - pitch;
  };
  return {from(xs, column, columns), from(ys, row, rows), xs[column] + hit, ys[row] + hit};
}

// The counters' squares, painted exactly where each cell's click wins, so that they tile the board.
inline constexpr Box CounterSquare(int row, int column) {
  return GridWins(kCounterX, column, kCounterY, row, kCounterHit, 8, 8);
}
// A counter (and the flash over one) is drawn from its cell's corner at screen rows, 20 above the picture's: the
// disc sits at this offset from the corner, inside every square.
inline constexpr int kCounterDiscX = 38, kCounterDiscY = 20, kCounterDiscRadius = 19;

// A memory square's plate: inside where its click wins and under the lit square drawn over it.
inline constexpr int kSquareInset = 28, kSquareSize = 70;
inline constexpr Box MemoryPlate(int row, int column) {
  const int x = kSquareX[column] + kSquareInset, y = kSquareTop + kSquareStep * row + screen::kScreenToPicture + 16;
  return {x, y, x + kSquareSize, y + kSquareSize};
}

inline constexpr Board BoardOf(unsigned nodeType) {
  Board b;
  auto add = [&b](Box hit, Box painted) { b.pieces[b.count++] = {hit, painted}; };
  switch (static_cast<NodeType>(nodeType)) {
    case NodeType::Dial:
      for (int k = 0; k < 12; ++k) {
        const int x = kDialKeyX[k % 4], y = kDialKeyY[k / 4];
        add({x, y, x + kDialKeyW, y + kDialKeyH}, {x + 3, y + 23, x + 79, y + 103});
      }
      break;
    case NodeType::Pegs:
      for (int r = 0, k = 0; r < 7; ++r)
        for (int i = 0; i < kPegRowSize[r]; ++i, ++k) {
          const int x = kPegX[k], y = PegY(k, r);
          add({x, y, x + kPegHit, y + kPegHit}, {x + 15, y + 25, x + 49, y + 59});
        }
      break;
    case NodeType::Numbers:
      for (int r = 0; r < 4; ++r)
        for (int x : kNumberGuessX) {
          const int y = kNumberRowY[r];
          add({x, y, x + kNumberCellHit, y + kNumberCellHit}, {x + 10, y + 20, x + 54, y + 64});
        }
      break;
    case NodeType::Counters:
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
          add({kCounterX[j], kCounterY[i], kCounterX[j] + kCounterHit, kCounterY[i] + kCounterHit},
              CounterSquare(i, j));
      break;
    case NodeType::MemorySquares:
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          const int x = kSquareX[c], y = kSquareTop + kSquareStep * r;
          add({x, y, x + kSquareHit, y + kSquareHit}, MemoryPlate(r, c));
        }
      break;
    default: break;
  }
  return b;
}

// The piece a click at picture point (x, y) reaches, or -1.
inline constexpr int PieceAt(const Board& b, int x, int y) {
  for (int k = 0; k < b.count; ++k)
    if (b.pieces[k].hit.Contains(x, y)) return k;
  return -1;
}
inline constexpr Board BoardOf(NodeType type) { return BoardOf(static_cast<unsigned>(type)); }

// Whether no two pieces' hit areas share a point: on such a board the first piece holding a point is the only one.
inline constexpr bool NoPiecesOverlap(const Board& b) {
  for (int i = 0; i < b.count; ++i)
    for (int j = i + 1; j < b.count; ++j) {
      const Box &p = b.pieces[i].hit, &q = b.pieces[j].hit;
      if (p.left <= q.right && q.left <= p.right && p.top <= q.bottom && q.top <= p.bottom) return false;
    }
  return true;
}

// Where each puzzle takes clicks, as a bounding box in picture coordinates (bounds included; right < left for none):
// the checker names any hotspot over it, since hotspots are tested first and would win. The number board also
// ends a finished game on a press anywhere over it, so the whole board counts there.
using ClickArea = Box;
inline constexpr ClickArea PuzzleClickArea(unsigned nodeType) {
  switch (static_cast<NodeType>(nodeType)) {
    case NodeType::Dial: return {kDialKeyX[0], kDialKeyY[0], kDialKeyX[3] + kDialKeyW, kDialKeyY[2] + kDialKeyH};
    case NodeType::Pegs: return {kPegX[15], kPegRowY[0], kPegX[21] + kPegHit, kPegRowY[6] + kPegHit};
    case NodeType::Numbers: return {220, 100, 740, kSubmitBottom};
    case NodeType::Counters:
      return {kCounterX[0], kCounterY[0], kCounterX[7] + kCounterHit, kCounterY[7] + kCounterHit};
    case NodeType::MemorySquares:
      return {kSquareX[0], kSquareTop, kSquareX[3] + kSquareHit, kSquareTop + 3 * kSquareStep + kSquareHit};
    default: return {0, 0, -1, -1};
  }
}

}  // namespace velmora::layout
