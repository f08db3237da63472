#pragma once
// The system mouse and the gamepads, read in immediate mode as one pointer.
#include <SDL.h>

#include <vector>

#include "system/MouseSource.h"

namespace velmora {

// Relative motion when the driver offers it, absolute deltas otherwise; never fails to start.
class SdlMouse : public MouseSource {
 public:
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT Poll() override { return acquired_ ? S_OK : E_FAIL; }
  HRESULT GetDeviceState(MouseState& state) override;
  void SetSpeed(int percent) override { speed_ = percent; }

  // Gamepads, through SDL's game controller interface: the left stick moves the pointer, A is the left button.
  void AddPad(int deviceIndex);
  void RemovePad(SDL_JoystickID id);
  void ClosePads();
  bool HasPad(SDL_JoystickID id) const { return PadIndex(id) >= 0; }

  // A press seen in the event queue is reported by the next read, even if already released.
  void LatchLeftPress() { latchedLeft_ = true; }

 private:
  int PadIndex(SDL_JoystickID id) const;
  bool PadHeld(SDL_GameControllerButton button) const;
  void PadMotion(MouseState& state);

  bool acquired_ = false;
  bool relative_ = false;
  std::vector<SDL_GameController*> pads_;
  float padRamp_ = 0.0f, padRestX_ = 0.0f, padRestY_ = 0.0f;
  bool latchedLeft_ = false;
  int lastX_ = 0, lastY_ = 0;
  int speed_ = 100;
  int32_t restX_ = 0, restY_ = 0;
};

}  // namespace velmora
