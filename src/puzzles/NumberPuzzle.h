#pragma once
// Four hidden values from 1 to 5, guessed row by row; a row scores the values in their right places.
#include <array>

#include "puzzles/PuzzleKit.h"

namespace velmora {

struct NumberCell {
  int32_t value = 0, x = 0, y = 0;
};

struct NumberBoard {
  std::array<NumberCell, 4> hidden;
  std::array<std::array<NumberCell, 4>, 4> guess;
  std::array<NumberCell, 4> score;
};

class NumberPuzzle : public PuzzleBase {
 public:
  using PuzzleBase::PuzzleBase;

  NumberBoard* Board() { return board_.get(); }
  int CurrentRow() const { return currentRow_; }
  bool Solved() const { return solved_; }

 private:
  void LoadBoard() override;
  void DrawBoard() override;
  void HandleMouse(MouseDevice& mouse) override;
  void MakeBoard();
  void SetRow(int row);
  void Submit();

  std::array<std::unique_ptr<SpriteTexture>, 6> values_;
  std::array<std::unique_ptr<SpriteTexture>, 5> scores_;
  std::unique_ptr<NumberBoard> board_;
  int currentRow_ = 0;
  bool solved_ = false;
};

}  // namespace velmora
