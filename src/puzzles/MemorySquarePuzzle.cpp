/*
 * Plays a growing sequence of lit squares and checks the player's repetition of it. DrawBoard
 * first runs StepPhase, which moves a phase machine by at most one step per draw: entries are
 * shown up to level_, then HandleMouse accepts a press, lights the square and leaves the judging
 * to a later StepPhase. A right press leads to the next entry or, at the end of a round, to a
 * longer round; a wrong one makes a new board. step_ is the entry being shown or awaited, and
 * phaseTime_ holds the start of a timed phase.
 */
#include "puzzles/MemorySquarePuzzle.h"

#include <cstdlib>

#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"

namespace velmora {
namespace {
constexpr layout::Board kSquares = layout::BoardOf(NodeType::MemorySquares);  // row by row, as the board's cells
}  // namespace

void MemorySquarePuzzle::MakeBoard() {
  board_ = std::make_unique<MemoryBoard>();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      board_->cells[static_cast<size_t>(r)][static_cast<size_t>(c)] = {
          layout::kSquareX[c], layout::kSquareTop + layout::kSquareStep * r, r, c, false};
  // Seeding from the clock varies the sequence between games; the same square may come up twice
  // running.
  std::srand(now_);
  for (auto& s : board_->sequence) {
    const int row = std::rand() % 4;
    s = {row, std::rand() % 4};
  }
}

void MemorySquarePuzzle::Light(int row, int column) {
  for (auto& r : board_->cells)
    for (MemoryCell& c : r) c.lit = false;
  board_->cells[static_cast<size_t>(row)][static_cast<size_t>(column)].lit = true;
  Play(assets::kLightSound);
}

void MemorySquarePuzzle::Restart() {
  MakeBoard();
  level_ = step_ = 0;
  phase_ = MemoryPhase::Pause;
  Play(assets::kStartOverSound);
}

void MemorySquarePuzzle::LoadBoard() {
  if (device_ == nullptr || !toPicture_) return;
  MakeBoard();
  sprite_ = std::make_unique<SpriteRenderer>(device_);
  square_ = LoadPicture(assets::kMemorySquare);
}

void MemorySquarePuzzle::StepPhase() {
  const uint32_t elapsed = now_ - phaseTime_;
  // This refers into board_, which Restart replaces, so it must not be read after that call.
  const auto& entry = board_->sequence[static_cast<size_t>(step_)];
  switch (phase_) {
    case MemoryPhase::ShowNext:
      if (step_ > level_) return;
      phaseTime_ = now_;
      Light(entry.first, entry.second);
      phase_ = MemoryPhase::Showing;
      return;
    case MemoryPhase::Showing:
      if (elapsed <= 2000) return;
      phaseTime_ = 0;
      // The square is dark for one draw before ShowNext lights the next, so the same square twice
      // in a row still shows a gap.
      board_->cells[static_cast<size_t>(entry.first)][static_cast<size_t>(entry.second)].lit = false;
      if (step_ < level_) {
        ++step_;
        phase_ = MemoryPhase::ShowNext;
      } else {
        step_ = 0;
        phase_ = MemoryPhase::AwaitInput;
      }
      return;
    case MemoryPhase::PressShown: {
      if (elapsed <= 300) return;
      if (pressed_ != nullptr) pressed_->lit = false;
      const bool right = pressed_ != nullptr && pressed_->row == entry.first && pressed_->column == entry.second;
      if (!right) {
        Restart();
        // It pointed into the board that Restart has just replaced.
        pressed_ = nullptr;
        phaseTime_ = 0;  // the pause ends on the next frame and the new sequence begins at once
      } else if (level_ == 9 && step_ == 9) {
        step_ = 0;
        // Restart in the other branch overwrites this with Pause, so the phase lasts only when the
        // story stage matches.
        phase_ = MemoryPhase::Finished;
        if (FlagIs(story::kStage, story::kMemoryStage)) {
          SetFlag(story::kMemorySolved, 1);
          OfferExit(assets::kBoardExit);
          Play(assets::kDoorSound);
        } else {
          Restart();  // the click's time is long past, so this pause too ends on the next frame
        }
      } else if (step_ < level_) {
        ++step_;
        phase_ = MemoryPhase::AwaitInput;
        phaseTime_ = 0;
        pressed_ = nullptr;
      } else {
        // With level_ 2, entries 0, 1 and 2 have been shown and repeated; the next round has
        // level_ 3 and starts again from entry 0.
        step_ = 0;
        ++level_;
        phase_ = MemoryPhase::Pause;
        phaseTime_ = now_;
      }
      return;
    }
    case MemoryPhase::Pause:
      if (elapsed > 300) phase_ = MemoryPhase::ShowNext;
      return;
    case MemoryPhase::AwaitInput:
    case MemoryPhase::Finished: return;
  }
}

void MemorySquarePuzzle::DrawBoard() {
  if (device_ == nullptr || !board_ || !square_ || !sprite_) return;
  StepPhase();
  BlendOver(*device_);
  for (auto& r : board_->cells)
    for (MemoryCell& c : r)
      if (c.lit) DrawAt(square_.get(), static_cast<float>(c.x), static_cast<float>(c.y));
  BlendOff(*device_);
}

void MemorySquarePuzzle::HandleMouse(MouseDevice& mouse) {
  if (phase_ != MemoryPhase::AwaitInput || !board_ || !mouse.NewPress()) return;
  int32_t px = 0, py = 0;
  MapPointer(mouse, px, py);
  const int piece = layout::PieceAt(kSquares, px, py);
  if (piece < 0) return;
  MemoryCell& c = board_->cells[static_cast<size_t>(piece / 4)][static_cast<size_t>(piece % 4)];
  Light(c.row, c.column);
  phase_ = MemoryPhase::PressShown;
  pressed_ = &c;
  phaseTime_ = now_;
}

}  // namespace velmora
