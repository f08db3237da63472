/*
 * Declares the counter game: a grid of cells that know their place and picture position, and the
 * puzzle that owns the grid, the supply of counters and the flash timer.
 */
#pragma once
// Eight counters on an 8 x 8 board, no two sharing a row, a column or a diagonal.
#include <array>

#include "puzzles/PuzzleKit.h"

namespace velmora {

struct CounterCell {
  bool counter = false, highlighted = false;
  int32_t x = 0, y = 0, row = 0, column = 0;
};

struct CounterBoard {
  CounterBoard();
  std::array<std::array<CounterCell, 8>, 8> cells;
};

class CounterPuzzle : public PuzzleBase {
 public:
  using PuzzleBase::PuzzleBase;

  CounterBoard* Board() { return board_.get(); }
  int Remaining() const { return remaining_; }
  bool Flashing() const { return flashing_; }

 private:
  void LoadBoard() override;
  void DrawBoard() override;
  void HandleMouse(MouseDevice& mouse) override;
  void Place(CounterCell& cell);
  bool Check(const CounterCell& cell);
  void RemoveAttackers(const CounterCell& cell);
  template <typename F>
  void ForLines(const CounterCell& cell, F&& f);

  std::unique_ptr<CounterBoard> board_;
  std::unique_ptr<SpriteTexture> counter_, highlight_;
  // Points into board_, so it must be cleared when the board is replaced; the end of a flash
  // removes the counters that clash with this one.
  CounterCell* lastPlaced_ = nullptr;
  uint32_t flashStart_ = 0;
  uint32_t flashDuration_ = 0;
  bool flashing_ = false;
  // Counters still to place; these and the ones on the board add up to eight.
  int remaining_ = 8;
};

}  // namespace velmora
