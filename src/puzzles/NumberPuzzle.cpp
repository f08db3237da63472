/*
 * Runs a guessing game with four hidden values and four rows in which to guess them. Presses cycle
 * the cells of the current row, and Submit scores that row and moves on through SetRow.
 * currentRow_ doubles as the game state: 0 to 3 is the row being guessed, and 4 means the game is
 * over, which uncovers the hidden values and makes the next press either offer the exit or start
 * afresh. Value 0 stands for a cell with nothing to show yet, while real values run from 1 to 5.
 */
#include "puzzles/NumberPuzzle.h"

#include <cstdio>
#include <cstdlib>

#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"

namespace velmora {
namespace {
// Row by row, as the board's guesses; no two cells overlap, so the cell a point finds is the only one holding it.
constexpr layout::Board kGuesses = layout::BoardOf(NodeType::Numbers);
static_assert(layout::NoPiecesOverlap(kGuesses));
}  // namespace

void NumberPuzzle::MakeBoard() {
  board_ = std::make_unique<NumberBoard>();
  std::srand(now_);
  for (int i = 0; i < 4; ++i) {
    board_->hidden[static_cast<size_t>(i)] = {std::rand() % 5 + 1, layout::kNumberHiddenX[i], layout::kNumberHiddenY};
    board_->score[static_cast<size_t>(i)] = {0, layout::kNumberScoreX, layout::kNumberRowY[i]};
    for (int j = 0; j < 4; ++j)
      board_->guess[static_cast<size_t>(i)][static_cast<size_t>(j)] = {0, layout::kNumberGuessX[j],
                                                                       layout::kNumberRowY[i]};
  }
}

void NumberPuzzle::SetRow(int row) {
  // A win and a missed last row both arrive here with 4; solved_ tells them apart.
  if (row > 3) {
    currentRow_ = 4;
    return;
  }
  // A row starts at 1 rather than 0, so even an untouched row is a valid guess.
  for (NumberCell& c : board_->guess[static_cast<size_t>(row)]) c.value = 1;
  currentRow_ = row;
}

void NumberPuzzle::LoadBoard() {
  if (device_ == nullptr) return;
  for (size_t i = 0; i < 6; ++i) values_[i] = LoadPicture(assets::kNumberValues[i]);
  for (size_t s = 0; s < 5; ++s) scores_[s] = LoadPicture(assets::kNumberScores[s]);
  sprite_ = std::make_unique<SpriteRenderer>(device_);
  MakeBoard();
  SetRow(0);
}

void NumberPuzzle::DrawBoard() {
  if (!sprite_ || device_ == nullptr || !board_) return;
  BlendOver(*device_);
  auto picture = [this](int value) { return values_[static_cast<size_t>(value >= 0 && value <= 5 ? value : 0)].get(); };
  for (int i = 0; i < 4; ++i) {
    const NumberCell& h = board_->hidden[static_cast<size_t>(i)];
    DrawAt(picture(currentRow_ == 4 ? h.value : 0), static_cast<float>(h.x), static_cast<float>(h.y));
    for (const NumberCell& c : board_->guess[static_cast<size_t>(i)])
      DrawAt(picture(c.value), static_cast<float>(c.x), static_cast<float>(c.y));
  }
  // After a win in row 0 currentRow_ is already 4, so the unplayed rows show their initial score
  // of 0 too.
  for (int k = 0; k < currentRow_ && k < 4; ++k) {
    const NumberCell& s = board_->score[static_cast<size_t>(k)];
    DrawAt(scores_[static_cast<size_t>(s.value)].get(), static_cast<float>(s.x), static_cast<float>(s.y));
  }
  BlendOff(*device_);
}

void NumberPuzzle::HandleMouse(MouseDevice& mouse) {
  if (!board_ || !toPicture_ || !mouse.NewPress()) return;
  if (currentRow_ < 4) {
    int32_t px = 0, py = 0;
    MapPointer(mouse, px, py);
    if (layout::kSubmitButton.Contains(px, py)) {
      Submit();
      return;
    }
    // Pieces run four to a row, so piece 6 is row 1, column 2.
    const int piece = layout::PieceAt(kGuesses, px, py);
    if (piece < 0 || piece / 4 != currentRow_) return;  // only the row being guessed takes clicks
    NumberCell& c = board_->guess[static_cast<size_t>(currentRow_)][static_cast<size_t>(piece % 4)];
    c.value = c.value >= 5 ? 1 : c.value + 1;
    Play(assets::kCycleSound);
    return;
  }
  // Game over: a press anywhere ends it.
  if (solved_ && FlagIs(story::kStage, story::kNumberStage)) {
    SetFlag(story::kNumberSolved, 1);
    Play(assets::kDoorSound);
    OfferExit(assets::kBoardExit);
  } else {
    solved_ = false;
    MakeBoard();
    SetRow(0);
    Play(assets::kStartOverSound);
  }
}

void NumberPuzzle::Submit() {
  int count = 0;
  // Only exact positions count: hidden 2 5 5 1 against guess 5 5 1 1 gives 2, and the 5 in the
  // wrong place earns nothing.
  for (int j = 0; j < 4; ++j)
    count += board_->guess[static_cast<size_t>(currentRow_)][static_cast<size_t>(j)].value ==
             board_->hidden[static_cast<size_t>(j)].value;
  board_->score[static_cast<size_t>(currentRow_)].value = count;
  if (count == 4) {
    solved_ = true;
    SetRow(4);
  } else {
    SetRow(currentRow_ + 1);
  }
  Play(assets::kSubmitSound);
}

}  // namespace velmora
