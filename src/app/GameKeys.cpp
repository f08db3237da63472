// The keyboard's part of the game controller: it plays as the mouse does.
#include "app/Game.h"
#include "system/Screen.h"

namespace velmora {

void Game::OnKey(uint64_t virtualKey) {
  if (virtualKey == VK_F5) {
    SetProjection(projection_ == Projection::Flat ? Projection::Perspective : Projection::Flat);
    if (projectionSwitched_) projectionSwitched_(projection_);
    Notify(projection_ == Projection::Perspective ? "Perspective view" : "Flat view");
    return;
  }
  if (virtualKey == VK_H) {
    revealHeld_ = true;
    return;
  }
  if (virtualKey == VK_F9 && author_) {
    author_->AskReload();
    return;
  }
  if (!mouse_) return;
  if (virtualKey == VK_APPS) {
    mouse_->Warp(screen::kMenuButtonSize / 2, screen::kMenuButtonSize / 2);  // onto the first button: the row shows
    return;
  }
  if (virtualKey == VK_RETURN || virtualKey == VK_SPACE) {
    mouse_->Click();  // wherever the pointer is: a hotspot, a piece, the menu row or a screen's button
    return;
  }
  if (screenOpen_ || !location_) return;  // the rest acts on the view, which an open screen covers
  switch (virtualKey) {
    case VK_LEFT:
      leftHeld_ = true;
      location_->HoldTurn(-1);
      break;
    case VK_RIGHT:
      rightHeld_ = true;
      location_->HoldTurn(+1);
      break;
    case VK_TAB: StepPointer(false); break;
    case VK_TAB | kShiftHeld: StepPointer(true); break;
    case VK_BACK: TakeWayBack(); break;
    default: break;
  }
}

void Game::OnKeyUp(uint64_t virtualKey) {
  if (virtualKey == VK_H) revealHeld_ = false;
  // The arrow still held, if any, turns on: the last one pressed wins only while both are held.
  if (virtualKey == VK_LEFT) leftHeld_ = false;
  if (virtualKey == VK_RIGHT) rightHeld_ = false;
  if (location_ && (virtualKey == VK_LEFT || virtualKey == VK_RIGHT))
    location_->HoldTurn(leftHeld_ ? -1 : rightHeld_ ? +1 : 0);
}

void Game::StepPointer(bool backwards) {
  const std::vector<Location::KeyTarget> targets = location_->KeyTargets();
  if (targets.empty()) return;
  const int n = static_cast<int>(targets.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (targets[i].x == mouse_->X() && targets[i].y == mouse_->Y()) at = i;
  const int next = at < 0 ? (backwards ? n - 1 : 0) : (at + (backwards ? n - 1 : 1)) % n;
  mouse_->Warp(targets[next].x, targets[next].y);
}

void Game::TakeWayBack() {
  for (const Location::KeyTarget& t : location_->KeyTargets())
    if (t.cursor == CursorBackwards) {
      mouse_->Warp(t.x, t.y);
      mouse_->Click();
      return;
    }
}

}  // namespace velmora
