#include "system/SdlMouse.h"

#include <algorithm>
#include <cmath>

namespace velmora {

HRESULT SdlMouse::Acquire() {
  if (acquired_) return S_OK;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return E_FAIL;
  relative_ = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
  if (!relative_) SDL_GetMouseState(&lastX_, &lastY_);
  SDL_GetRelativeMouseState(nullptr, nullptr);  // drop motion from before the game owned the mouse
  acquired_ = true;
  return S_OK;
}

HRESULT SdlMouse::Unacquire() {
  if (acquired_ && relative_) SDL_SetRelativeMouseMode(SDL_FALSE);
  acquired_ = false;
  return S_OK;
}

HRESULT SdlMouse::GetDeviceState(MouseState& state) {
  if (!acquired_) return E_FAIL;
  state = MouseState{};
  uint32_t buttons;
  if (relative_) {
    // Raw counts; motion events would be divided by the window scale.
    buttons = SDL_GetRelativeMouseState(&state.lX, &state.lY);
  } else {
    int x, y;
    buttons = SDL_GetMouseState(&x, &y);
    state.lX = x - lastX_;
    state.lY = y - lastY_;
    lastX_ = x;
    lastY_ = y;
  }
  PadMotion(state);
  if (speed_ != 100) {
    // Scaled with the remainder kept, so that slow motion still moves at low speeds.
    restX_ += state.lX * speed_;
    restY_ += state.lY * speed_;
    state.lX = restX_ / 100, state.lY = restY_ / 100;
    restX_ -= state.lX * 100, restY_ -= state.lY * 100;
  }
  state.buttons[0] = ((buttons & SDL_BUTTON_LMASK) != 0 || latchedLeft_ || PadHeld(SDL_CONTROLLER_BUTTON_A)) ? 0x80 : 0;
  state.buttons[1] = (buttons & SDL_BUTTON_RMASK) != 0 ? 0x80 : 0;
  state.buttons[2] = (buttons & SDL_BUTTON_MMASK) != 0 ? 0x80 : 0;
  latchedLeft_ = false;
  return S_OK;
}

void SdlMouse::AddPad(int deviceIndex) {
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
    for (SDL_GameController* p : pads_)
      if (p == pad) {
        SDL_GameControllerClose(pad);  // opened twice: SDL counts, we keep one
        return;
      }
    pads_.push_back(pad);
  }
}

void SdlMouse::RemovePad(SDL_JoystickID id) {
  if (const int i = PadIndex(id); i >= 0) {
    SDL_GameControllerClose(pads_[static_cast<size_t>(i)]);
    pads_.erase(pads_.begin() + i);
  }
}

void SdlMouse::ClosePads() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
  pads_.clear();
}

int SdlMouse::PadIndex(SDL_JoystickID id) const {
  for (size_t i = 0; i < pads_.size(); ++i)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == id) return static_cast<int>(i);
  return -1;
}

bool SdlMouse::PadHeld(SDL_GameControllerButton button) const {
  for (SDL_GameController* p : pads_)
    if (SDL_GameControllerGetButton(p, button) != 0) return true;
  return false;
}

// Past a dead zone the stick's push, squared for fine control near the middle, sets a speed that also grows over
// the first half second of a push (acceleration); whole pixels are reported and the rest carried.
void SdlMouse::PadMotion(MouseState& state) {
  constexpr float kDeadZone = 7000.0f, kFastest = 22.0f;  // pixels per read at full push, fully accelerated
  float dx = 0, dy = 0;
  for (SDL_GameController* p : pads_) {
    dx += SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX);
    dy += SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY);
  }
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length <= kDeadZone) {
    padRamp_ = 0.0f;
    padRestX_ = padRestY_ = 0.0f;
    return;
  }
  const float push = std::min((length - kDeadZone) / (32767.0f - kDeadZone), 1.0f);
  padRamp_ = std::min(padRamp_ + 1.0f / 30.0f, 1.0f);
  const float speed = kFastest * push * push * (0.3f + 0.7f * padRamp_);
  padRestX_ += dx / length * speed;
  padRestY_ += dy / length * speed;
  const float wholeX = std::trunc(padRestX_), wholeY = std::trunc(padRestY_);
  padRestX_ -= wholeX, padRestY_ -= wholeY;
  state.lX += static_cast<int32_t>(wholeX);
  state.lY += static_cast<int32_t>(wholeY);
}

}  // namespace velmora
