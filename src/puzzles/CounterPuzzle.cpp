/*
 * Runs an eight-counter puzzle in which no two counters may share a row, column or diagonal. A
 * press goes through HandleMouse to Place, which puts a counter down and has Check look along its
 * lines for others. A clash starts a timed flash during which presses are ignored; DrawBoard ends
 * the flash and takes away the counters that clashed with the newest one, so drawing also advances
 * the game. The board is therefore free of clashes whenever a press is accepted, and the eighth
 * counter placed without one solves it.
 */
#include "puzzles/CounterPuzzle.h"

#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"

namespace velmora {
namespace {
constexpr layout::Board kCells = layout::BoardOf(NodeType::Counters);  // row by row, as the board's cells
}  // namespace

CounterBoard::CounterBoard() {
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      cells[static_cast<size_t>(i)][static_cast<size_t>(j)] = {false, false, layout::kCounterX[j], layout::kCounterY[i],
                                                               i,     j};
}

void CounterPuzzle::LoadBoard() {
  if (device_ == nullptr || !toPicture_) return;
  counter_ = LoadPicture(assets::kCounter);
  highlight_ = LoadPicture(assets::kCounterHighlight);
  sprite_ = std::make_unique<SpriteRenderer>(device_);
  board_ = std::make_unique<CounterBoard>();
}

// Calls f for every cell on the cell's four lines: its row, column, diagonal and anti-diagonal (itself included).
template <typename F>
void CounterPuzzle::ForLines(const CounterCell& cell, F&& f) {
  for (auto& row : board_->cells)
    for (CounterCell& c : row) {
      // A diagonal keeps row minus column constant and an anti-diagonal row plus column: from (2,
      // 5), cell (4, 7) matches with -3 and cell (3, 4) with 7.
      const bool line = c.row == cell.row || c.column == cell.column || c.row - c.column == cell.row - cell.column ||
                        c.row + c.column == cell.row + cell.column;
      if (line) f(c);
    }
}

void CounterPuzzle::DrawBoard() {
  if (!board_ || device_ == nullptr || !sprite_ || !counter_) return;
  BlendOver(*device_);
  if (flashing_ && now_ - flashStart_ > flashDuration_) {
    for (auto& row : board_->cells)
      for (CounterCell& c : row) c.highlighted = false;
    flashStart_ = 0;
    flashing_ = false;
    // The pointer still fits the board here because nothing can be placed while the flash runs;
    // the newest counter is the one that survives.
    if (lastPlaced_ != nullptr) RemoveAttackers(*lastPlaced_);
  }
  for (auto& row : board_->cells)
    for (CounterCell& c : row) {
      if (c.highlighted) DrawAt(highlight_.get(), static_cast<float>(c.x), static_cast<float>(c.y));
      if (c.counter) DrawAt(counter_.get(), static_cast<float>(c.x), static_cast<float>(c.y));
    }
  for (int k = 0; k < remaining_; ++k)
    DrawAt(counter_.get(), static_cast<float>(layout::kWaitingX + layout::kWaitingStep * k),
           static_cast<float>(layout::kWaitingY));
  BlendOff(*device_);
}

void CounterPuzzle::HandleMouse(MouseDevice& mouse) {
  if (!board_ || !toPicture_ || flashing_ || !mouse.NewPress()) return;
  int32_t px = 0, py = 0;
  MapPointer(mouse, px, py);
  // Hit areas overlap and the first piece wins: x 350 lies in columns 0 and 1 and goes to column
  // 0.
  const int piece = layout::PieceAt(kCells, px, py);
  if (piece < 0) return;
  CounterCell& c = board_->cells[static_cast<size_t>(piece / 8)][static_cast<size_t>(piece % 8)];
  if (!c.counter) Place(c);
}

void CounterPuzzle::Place(CounterCell& cell) {
  if (remaining_ == 0) return;
  cell.counter = true;
  Play(assets::kPlaceSound);
  const bool clear = Check(cell);
  // A clashing counter is used up as well, so an eighth one that clashes brings this to 0 without
  // solving; RemoveAttackers raises it again after the flash.
  --remaining_;
  lastPlaced_ = &cell;
  if (!clear || remaining_ != 0) return;
  if (FlagIs(story::kStage, story::kCounterStage)) {
    SetFlag(story::kCounterSolved, 1);
    OfferExit(assets::kBoardExit);
    Play(assets::kDoorSound);
  } else {
    board_ = std::make_unique<CounterBoard>();
    remaining_ = 8;
    // It pointed into the board just replaced.
    lastPlaced_ = nullptr;
    flashing_ = false;
    Play(assets::kStartOverSound);
  }
}

bool CounterPuzzle::Check(const CounterCell& cell) {
  // Which of the four lines hold another counter?
  bool attacked[4] = {false, false, false, false};
  ForLines(cell, [&](CounterCell& c) {
    if (&c == &cell || !c.counter) return;
    attacked[0] |= c.row == cell.row;
    attacked[1] |= c.column == cell.column;
    attacked[2] |= c.row - c.column == cell.row - cell.column;
    attacked[3] |= c.row + c.column == cell.row + cell.column;
  });
  if (!attacked[0] && !attacked[1] && !attacked[2] && !attacked[3]) return true;
  Play(assets::kAttackSound);
  if (!flashing_) {
    ForLines(cell, [&](CounterCell& c) {
      // Whole lines light up, empty cells included: a counter placed at (3, 3) against one at (0,
      // 0) lights all eight cells of that diagonal.
      c.highlighted |= (attacked[0] && c.row == cell.row) || (attacked[1] && c.column == cell.column) ||
                       (attacked[2] && c.row - c.column == cell.row - cell.column) ||
                       (attacked[3] && c.row + c.column == cell.row + cell.column);
    });
    flashStart_ = now_;
    flashDuration_ = 500;
    flashing_ = true;
  }
  return false;
}

void CounterPuzzle::RemoveAttackers(const CounterCell& cell) {
  ForLines(cell, [&](CounterCell& c) {
    if (&c == &cell || !c.counter) return;
    c.counter = false;
    ++remaining_;
  });
}

}  // namespace velmora
