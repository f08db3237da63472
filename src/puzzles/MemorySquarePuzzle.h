/*
 * Declares the memory game's board, phases and progress; the current phase decides whether time or
 * a press moves the game on.
 */
#pragma once
// A sequence of lit squares to repeat, one longer each level, up to ten.
#include <array>

#include "puzzles/PuzzleKit.h"

namespace velmora {

struct MemoryCell {
  int32_t x = 0, y = 0, row = 0, column = 0;
  bool lit = false;
};

struct MemoryBoard {
  // Each entry is a row and a column, both from 0 to 3.
  std::array<std::pair<int, int>, 10> sequence;
  std::array<std::array<MemoryCell, 4>, 4> cells;
};

enum class MemoryPhase : uint32_t {
  ShowNext = 0,
  AwaitInput = 1,
  Pause = 2,
  Showing = 3,
  PressShown = 4,
  Finished = 3000
};

class MemorySquarePuzzle : public PuzzleBase {
 public:
  using PuzzleBase::PuzzleBase;

  MemoryBoard* Board() { return board_.get(); }
  MemoryPhase Phase() const { return phase_; }
  int Level() const { return level_; }
  int Step() const { return step_; }

 private:
  void LoadBoard() override;
  void DrawBoard() override;
  void HandleMouse(MouseDevice& mouse) override;
  void MakeBoard();
  void Light(int row, int column);
  void Restart();
  void StepPhase();

  std::unique_ptr<MemoryBoard> board_;
  std::unique_ptr<SpriteTexture> square_;
  // Both count from 0: at level_ 2 three entries are played, and step_ runs from 0 to 2.
  int level_ = 0, step_ = 0;
  MemoryPhase phase_ = MemoryPhase::ShowNext;
  // Points into board_'s cells, so it is good only until MakeBoard replaces the board.
  MemoryCell* pressed_ = nullptr;
  uint32_t phaseTime_ = 0;
};

}  // namespace velmora
