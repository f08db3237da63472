/*
 * Plays peg solitaire on a graph of holes: the constructor links each hole to its neighbours by
 * direction, and a jump is two steps in one direction. A press lifts a peg out of the board into
 * held_, and a release over a hole either completes the jump or puts the peg back. Once no jump is
 * left the board is dealt afresh, however few pegs remain.
 */
#include "puzzles/PegPuzzle.h"

#include <utility>

#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"

namespace velmora {
namespace {

using layout::kPegRowSize;

// Writes both directions at once, so a link and its reverse agree. A pair listed as absent, in
// either order, keeps -1 on both sides.
void Link(std::array<PegHole, 37>& h, int a, int b, Direction ab, Direction ba) {
  for (auto [p, q] : layout::kPegAbsentLinks)
    if ((p == a && q == b) || (p == b && q == a)) return;
  h[static_cast<size_t>(a)].neighbour[ab] = b;
  h[static_cast<size_t>(b)].neighbour[ba] = a;
}

}  // namespace

PegBoard::PegBoard() {
  int start[7];
  // start[r] becomes the index of the first hole in row r, the running sum of the sizes of the
  // rows above.
  for (int r = 0, s = 0; r < 7; s += kPegRowSize[r], ++r) start[r] = s;
  for (int r = 0; r < 7; ++r)
    for (int p = 0; p < kPegRowSize[r]; ++p) {
      const int i = start[r] + p;
      PegHole& h = holes[static_cast<size_t>(i)];
      h.index = i;
      h.x = layout::kPegX[i];
      h.y = layout::PegY(i, r);
      h.peg = i != 18;
      // Each hole links only rightwards and downwards; Link fills in the reverse. Links written
      // into a later hole survive its own turn, which leaves neighbour alone.
      if (p + 1 < kPegRowSize[r]) Link(holes, i, i + 1, Right, Left);
      if (r == 6) continue;
      const int below = start[r + 1];
      // In the upper half the row below is longer, so both lower neighbours exist. From row 3 on
      // the rows shrink, and the end holes can lack one: at p = 0 there is no DownLeft.
      if (r < 3) {
        Link(holes, i, below + p, DownLeft, UpRight);
        Link(holes, i, below + p + 1, DownRight, UpLeft);
      } else {
        if (p - 1 >= 0) Link(holes, i, below + p - 1, DownLeft, UpRight);
        if (p < kPegRowSize[r + 1]) Link(holes, i, below + p, DownRight, UpLeft);
      }
    }
}

// Does not ask for a peg in `from`, because the held peg has already been lifted out of it.
// Dropping a peg on its own hole gives -1, since no two steps in one direction lead back.
int PegBoard::JumpOver(int from, int to) const {
  if (holes[static_cast<size_t>(to)].peg) return -1;
  for (int d = 0; d < 6; ++d) {
    const int mid = holes[static_cast<size_t>(from)].neighbour[d];
    if (mid < 0 || !holes[static_cast<size_t>(mid)].peg) continue;
    const int beyond = holes[static_cast<size_t>(mid)].neighbour[d];
    if (beyond >= 0 && !holes[static_cast<size_t>(beyond)].peg && beyond == to) return mid;
  }
  return -1;
}

bool PegBoard::AnyJumpLeft() const {
  for (const PegHole& h : holes) {
    if (!h.peg) continue;
    for (int d = 0; d < 6; ++d) {
      const int mid = h.neighbour[d];
      if (mid < 0 || !holes[static_cast<size_t>(mid)].peg) continue;
      const int beyond = holes[static_cast<size_t>(mid)].neighbour[d];
      if (beyond >= 0 && !holes[static_cast<size_t>(beyond)].peg) return true;
    }
  }
  return false;
}

void PegPuzzle::LoadBoard() {
  board_ = std::make_unique<PegBoard>();
  if (device_ == nullptr) return;
  peg_ = LoadPicture(assets::kPeg);
  sprite_ = std::make_unique<SpriteRenderer>(device_);
}

void PegPuzzle::DrawBoard() {
  if (!board_ || device_ == nullptr) return;
  BlendOver(*device_);
  for (const PegHole& h : board_->holes)
    if (h.peg) DrawAt(peg_.get(), static_cast<float>(h.x), static_cast<float>(h.y));
  BlendOff(*device_);
}

void PegPuzzle::HandleMouse(MouseDevice& mouse) {
  if (!board_) return;
  // While a peg is held its cursor stays, wherever the pointer goes.
  if (mouse.HasMoved() && held_ < 0) {
    const int32_t x = mouse.X(), y = mouse.Y();
    Select(mouse, (y >= 690 || x <= 100 || x >= 895) ? CursorBackwards : CursorNeutral);
  }
  if (!mouse.ButtonChanged()) return;
  int32_t px = 0, py = 0;
  MapPointer(mouse, px, py);
  const bool down = mouse.IsButtonDown(0);
  for (PegHole& h : board_->holes) {
    const bool hit = h.x <= px && px <= h.x + PegBoard::kHitSize && h.y <= py && py <= h.y + PegBoard::kHitSize;
    if (hit && down) {
      if (held_ < 0 && h.peg) {
        held_ = h.index;
        h.peg = false;
        Select(mouse, CursorPeg);
        Play(assets::kPegSound);
      }
      break;
    }
    if (hit && !down) {
      if (held_ >= 0) {
        PegHole& from = board_->holes[static_cast<size_t>(held_)];
        const int mid = h.peg ? -1 : board_->JumpOver(held_, h.index);
        if (mid < 0) {
          from.peg = true;  // back where it came from
        } else {
          // The starting hole was emptied when the peg was lifted, so only the jumped hole and the
          // target change. Both must be set before AnyJumpLeft looks at the board.
          board_->holes[static_cast<size_t>(mid)].peg = false;
          h.peg = true;
          Play(assets::kPegSound);
          if (!board_->AnyJumpLeft()) {
            Play(assets::kStartOverSound);
            // This destroys the holes that h, from and the loop refer to, so the function must
            // return without touching them again.
            board_ = std::make_unique<PegBoard>();
            held_ = -1;
            Select(mouse, CursorNeutral);
            return;
          }
        }
      }
      held_ = -1;
      Select(mouse, CursorNeutral);
      continue;
    }
    // A release outside all holes leaves the peg in hand. At the next press, a missed hole scanned
    // before the hit one puts it back, and the same press can then lift another peg.
    if (!hit && down && held_ >= 0) {
      board_->holes[static_cast<size_t>(held_)].peg = true;
      held_ = -1;
      Select(mouse, CursorNeutral);
    }
  }
}

}  // namespace velmora
