/*
 * Digits collect in ten slots that are compared as a whole with a fixed combination, and the exit
 * is released once they have matched.
 */
#pragma once
// The keypad lock: the right seven digits and enter open the door to node 3.
#include <array>

#include "puzzles/PuzzleKit.h"

namespace velmora {

class DialPuzzle : public PuzzleBase {
 public:
  using PuzzleBase::PuzzleBase;
  // -1 marks an empty slot, so an eighth digit makes the code wrong.
  static constexpr std::array<int, 10> kCombination{3, 1, 4, 1, 5, 9, 2, -1, -1, -1};

  std::optional<PuzzleExit> GetExitLink() override;

  const std::array<int, 10>& Entered() const { return entered_; }
  bool Solved() const { return solved_; }

 private:
  void LoadBoard() override;
  void DrawBoard() override;
  void HandleMouse(MouseDevice& mouse) override;
  void PressKey(int key);

  std::array<std::unique_ptr<SpriteTexture>, 10> digits_;
  std::unique_ptr<SpriteTexture> highlight_;
  bool keypad_ = false;
  // The key lit by the last press, or -1; presses wait until it clears.
  int highlighted_ = -1;
  std::array<int, 10> entered_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t pressTime_ = 0;
  bool solved_ = false;
};

}  // namespace velmora
