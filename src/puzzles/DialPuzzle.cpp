/*
 * Takes presses on the keypad and keeps the typed digits in a row filled from the left.
 * HandleMouse finds the key and PressKey acts on it at once and lights it; DrawBoard puts the
 * light out once now_ has advanced by more than 300, and until then further presses are ignored.
 * The exit is prepared on loading, but GetExitLink withholds it until the right code has been
 * entered.
 */
#include "puzzles/DialPuzzle.h"

#include <cstdio>

#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"

namespace velmora {
namespace {
// Keys lie four to a row: key 6 is column 2, row 1, so its corner is (487, 385).
int KeyX(int key) { return layout::kDialKeyX[key % 4]; }
int KeyY(int key) { return layout::kDialKeyY[key / 4]; }
constexpr layout::Board kKeys = layout::BoardOf(NodeType::Dial);  // key k is piece k
}  // namespace

void DialPuzzle::LoadBoard() {
  if (device_ == nullptr) return;
  for (size_t d = 0; d < 10; ++d) digits_[d] = LoadPicture(assets::kDialDigits[d]);
  highlight_ = LoadPicture(assets::kDialHighlight);
  sprite_ = std::make_unique<SpriteRenderer>(device_);
  keypad_ = true;
  OfferExit(assets::kDialExit);  // made now, handed out only once solved
}

std::optional<PuzzleExit> DialPuzzle::GetExitLink() {
  if (!solved_) return std::nullopt;
  // Emptying exit_ as it is returned keeps the same link from being handed out twice.
  return std::exchange(exit_, std::nullopt);
}

void DialPuzzle::DrawBoard() {
  if (device_ == nullptr || !sprite_ || !keypad_) return;
  BlendOver(*device_);
  if (now_ - pressTime_ > 300) {
    highlighted_ = -1;
    pressTime_ = 0;
  }
  for (int i = 0; i < 10; ++i)
    if (entered_[static_cast<size_t>(i)] >= 0)
      DrawAt(digits_[static_cast<size_t>(entered_[static_cast<size_t>(i)])].get(),
             static_cast<float>(layout::kDialDigitX + layout::kDialDigitStep * i),
             static_cast<float>(layout::kDialDigitY));
  if (highlighted_ >= 0)
    DrawAt(highlight_.get(), static_cast<float>(KeyX(highlighted_)), static_cast<float>(KeyY(highlighted_)));
  BlendOff(*device_);
}

void DialPuzzle::HandleMouse(MouseDevice& mouse) {
  if (!keypad_ || !toPicture_ || highlighted_ >= 0 || !mouse.NewPress()) return;
  int32_t px = 0, py = 0;
  MapPointer(mouse, px, py);
  if (const int key = layout::PieceAt(kKeys, px, py); key >= 0) PressKey(key);
}

void DialPuzzle::PressKey(int key) {
  highlighted_ = key;
  Play(assets::kKeySound);
  pressTime_ = now_;
  if (key < 10) {
    // With all ten slots full the digit is dropped, though the key still lights and sounds.
    for (int& slot : entered_)
      if (slot < 0) {
        slot = key;
        break;
      }
  } else if (key == 10) {
    // Searching from the right removes the last digit, which keeps the filled slots together at
    // the left.
    for (int i = 9; i >= 0; --i)
      if (entered_[static_cast<size_t>(i)] >= 0) {
        entered_[static_cast<size_t>(i)] = -1;
        break;
      }
  } else if (entered_ == kCombination) {
    SetFlag(story::kDialSolved, 1);
    Play(assets::kDoorSound);
    solved_ = true;
  } else {
    Play(assets::kLockedSound);  // the bolt stays: a wrong code is answered, not ignored
  }
}

}  // namespace velmora
