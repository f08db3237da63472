/*
 * Movement adds up between reads, and a successful read takes the whole sum and leaves zero.
 */
#include "doubles/ScriptedMouse.h"

namespace velmora {

void ScriptedMouse::Move(int32_t dx, int32_t dy) {
  std::lock_guard lock(mutex_);
  dx_ += dx;
  dy_ += dy;
}

void ScriptedMouse::Press() {
  std::lock_guard lock(mutex_);
  down_ = true;
  latchedPress_ = true;
}

void ScriptedMouse::Release() {
  std::lock_guard lock(mutex_);
  down_ = false;
}

HRESULT ScriptedMouse::GetDeviceState(MouseState& state) {
  // A failed read returns before touching anything, so movement and a latched press wait for the
  // next good one.
  if (failing_) return E_FAIL;
  std::lock_guard lock(mutex_);
  state = MouseState{};
  state.lX = dx_;
  state.lY = dy_;
  dx_ = dy_ = 0;
  state.buttons[0] = (down_ || latchedPress_) ? 0x80 : 0;
  latchedPress_ = false;
  return S_OK;
}

}  // namespace velmora
