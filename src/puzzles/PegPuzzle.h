#pragma once
// Peg solitaire on a hexagon of 37 holes: jump a peg over its neighbour into the empty hole beyond.
#include <array>

#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleKit.h"

namespace velmora {

// The six ways out of a hole, in the order of a hole's neighbours.
enum class Direction { UpLeft = 0, UpRight = 1, Right = 2, DownRight = 3, DownLeft = 4, Left = 5 };

struct PegHole {
  int32_t x = 0, y = 0;
  std::array<int, 6> neighbour{-1, -1, -1, -1, -1, -1};  // by Direction; -1 for none
  int& Neighbour(Direction d) { return neighbour[static_cast<size_t>(d)]; }
  int index = 0;
  bool peg = false;
};

class PegBoard {
 public:
  PegBoard();
  std::array<PegHole, 37> holes;
  // The hole jumped over when `from` may jump into `to`, or -1.
  int JumpOver(int from, int to) const;
  bool AnyJumpLeft() const;
};

class PegPuzzle : public PuzzleBase {
 public:
  using PuzzleBase::PuzzleBase;
  std::optional<PuzzleExit> GetExitLink() override { return std::nullopt; }
  bool OwnsCursor() override { return true; }

  const PegBoard* Board() const { return board_.get(); }
  int Held() const { return held_; }

 private:
  void LoadBoard() override;
  void DrawBoard() override;
  void HandleMouse(MouseDevice& mouse) override;
  void Press(MouseDevice& mouse, int hole);
  void Release(MouseDevice& mouse, int hole);
  void Select(MouseDevice& mouse, int32_t cursor) const {
    if (mouse.CursorId() != cursor) mouse.SetCursor(cursor);
  }

  std::unique_ptr<PegBoard> board_;
  std::unique_ptr<SpriteTexture> peg_;
  int held_ = -1;
};

}  // namespace velmora
