#include "puzzles/DialPuzzle.h"

#include <cstdio>

#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "system/Clock.h"

namespace velmora {
namespace {
int KeyX(int key) { return layout::kDialKeyX[key % 4]; }
int KeyY(int key) { return layout::kDialKeyY[key / 4]; }
}  // namespace

HRESULT DialPuzzle::Load() {
  if (device_ == nullptr) return E_FAIL;
  for (size_t d = 0; d < 10; ++d) digits_[d] = LoadPicture(assets::kDialDigits[d]);
  highlight_ = LoadPicture(assets::kDialHighlight);
  sprite_ = std::make_unique<SpriteRenderer>(device_);
  keypad_ = true;
  OfferExit(assets::kDialExit);  // made now, handed out only once solved
  return S_OK;
}

std::optional<PuzzleExit> DialPuzzle::GetExitLink() {
  if (!solved_) return std::nullopt;
  return std::exchange(exit_, std::nullopt);
}

HRESULT DialPuzzle::Draw() {
  if (device_ == nullptr || !sprite_ || !keypad_) return 0;
  BlendOver(*device_);
  if (timeGetTime() - pressTime_ > 300) {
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
  return 0;
}

HRESULT DialPuzzle::Update(MouseDevice& mouse) {
  if (!keypad_ || view_ == nullptr || highlighted_ >= 0 || !mouse.NewPress()) return 0;
  int32_t px, py;
  MapPointer(mouse, px, py);
  for (int k = 0; k < 12; ++k)
    if (KeyX(k) <= px && px <= KeyX(k) + layout::kDialKeyW && KeyY(k) <= py && py <= KeyY(k) + layout::kDialKeyH) {
      PressKey(k);
      break;
    }
  return 0;
}

void DialPuzzle::PressKey(int key) {
  highlighted_ = key;
  Play(assets::kKeySound);
  pressTime_ = timeGetTime();
  if (key < 10) {
    for (int& slot : entered_)
      if (slot < 0) {
        slot = key;
        break;
      }
  } else if (key == 10) {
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
