#pragma once
// SDL's event queue heard as the game's input events, posted to the window.
#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "system/Messages.h"
#include "system/SdlKeys.h"
#include "system/SdlMouse.h"

namespace velmora {

class SdlEventPump : public EventPump {
 public:
  explicit SdlEventPump(SdlMouse& mouse) : mouse_(mouse) {}
  // Set when the window's pixels were lost or rescaled: the next frame is shown even if unchanged.
  bool mustRedraw = true;
  void Pump(Window& target) override;

 private:
  void Hear(Window& target, const SDL_Event& e);
  void WindowChanged(Window& target, const SDL_WindowEvent& e);
  void PadButton(Window& target, const SDL_ControllerButtonEvent& b);
  void PadRemoved(Window& target, SDL_JoystickID pad);
  void LetGo(Window& target);
  // A key pressed or let go by one holder: the keyboard, or a pad by its id.
  static constexpr int64_t kKeyboard = -1;
  void Act(Window& target, const GameKey& key, int64_t holder, bool down);
  void Turn(Window& target, uint64_t key, int64_t holder, bool down);

  SdlMouse& mouse_;
  std::vector<std::pair<uint64_t, std::vector<int64_t>>> turnHolders_;  // by turn key, those that hold it
};

}  // namespace velmora
