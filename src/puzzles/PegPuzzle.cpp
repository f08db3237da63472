#include "puzzles/PegPuzzle.h"

#include <utility>

#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"

namespace velmora {
namespace {

using layout::kPegRowSize;
// Hole k is piece k. No two holes overlap, so a release lands in one hole at most.
constexpr layout::Board kHoles = layout::BoardOf(NodeType::Pegs);
static_assert(layout::NoPiecesOverlap(kHoles));

void Link(std::array<PegHole, 37>& h, int a, int b, Direction ab, Direction ba) {
  for (auto [p, q] : layout::kPegAbsentLinks)
    if ((p == a && q == b) || (p == b && q == a)) return;
  h[static_cast<size_t>(a)].Neighbour(ab) = b;
  h[static_cast<size_t>(b)].Neighbour(ba) = a;
}

}  // namespace

PegBoard::PegBoard() {
  int start[7];
  for (int r = 0, s = 0; r < 7; s += kPegRowSize[r], ++r) start[r] = s;
  for (int r = 0; r < 7; ++r)
    for (int p = 0; p < kPegRowSize[r]; ++p) {
      const int i = start[r] + p;
      PegHole& h = holes[static_cast<size_t>(i)];
      h.index = i;
      h.x = layout::kPegX[i];
      h.y = layout::PegY(i, r);
      h.peg = i != 18;
      if (p + 1 < kPegRowSize[r]) Link(holes, i, i + 1, Direction::Right, Direction::Left);
      if (r == 6) continue;
      const int below = start[r + 1];
      if (r < 3) {
        Link(holes, i, below + p, Direction::DownLeft, Direction::UpRight);
        Link(holes, i, below + p + 1, Direction::DownRight, Direction::UpLeft);
      } else {
        if (p - 1 >= 0) Link(holes, i, below + p - 1, Direction::DownLeft, Direction::UpRight);
        if (p < kPegRowSize[r + 1]) Link(holes, i, below + p, Direction::DownRight, Direction::UpLeft);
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
  if (mouse.HasMoved() && held_ < 0) {
    const int32_t x = mouse.X(), y = mouse.Y();
    Select(mouse, (y >= 690 || x <= 100 || x >= 895) ? CursorBackwards : CursorNeutral);
  }
  if (!mouse.ButtonChanged()) return;
  int32_t px = 0, py = 0;
  MapPointer(mouse, px, py);
  const int hole = layout::PieceAt(kHoles, px, py);
  if (mouse.IsButtonDown(0))
    Press(mouse, hole);
  else if (hole >= 0)
    Release(mouse, hole);  // let go off the board, the peg stays in hand until the next press
}

// A press first puts back a peg left in hand by a release off the board (one on the first hole keeps it in hand);
// then it picks up the peg under it.
void PegPuzzle::Press(MouseDevice& mouse, int hole) {
  if (held_ >= 0 && hole != 0) {
    board_->holes[static_cast<size_t>(held_)].peg = true;
    held_ = -1;
    Select(mouse, CursorNeutral);
  }
  if (hole < 0) return;
  PegHole& h = board_->holes[static_cast<size_t>(hole)];
  if (held_ < 0 && h.peg) {
    held_ = h.index;
    h.peg = false;
    Select(mouse, CursorPeg);
    Play(assets::kPegSound);
  }
}

// A peg let go over a hole it may jump into jumps; anywhere else on the board it goes back where it came from. The
// board starts over once no jump is left.
void PegPuzzle::Release(MouseDevice& mouse, int hole) {
  PegHole& h = board_->holes[static_cast<size_t>(hole)];
  if (held_ >= 0) {
    const int mid = h.peg ? -1 : board_->JumpOver(held_, h.index);
    if (mid < 0) {
      board_->holes[static_cast<size_t>(held_)].peg = true;
    } else {
      board_->holes[static_cast<size_t>(mid)].peg = false;
      h.peg = true;
      Play(assets::kPegSound);
      if (!board_->AnyJumpLeft()) {
        Play(assets::kStartOverSound);
        board_ = std::make_unique<PegBoard>();
      }
    }
  }
  held_ = -1;
  Select(mouse, CursorNeutral);
}

}  // namespace velmora
