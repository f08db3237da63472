#pragma once
// SDL's event queue turned into the window's messages.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "system/Messages.h"
#include "system/SdlMouse.h"

namespace velmora {

class SdlEventPump : public EventPump {
 public:
  explicit SdlEventPump(SdlMouse& mouse) : mouse_(mouse) {}
  // Set when the window's pixels were lost or rescaled: the next frame is shown even if unchanged.
  bool mustRedraw = true;
  void Pump(Window& target) override;

 private:
  void LetGo(Window& target);
  void PadButton(Window& target, const SDL_ControllerButtonEvent& b);
  void Key(Window& target, const SDL_KeyboardEvent& key);
  // A turn lasts while any of its holders holds it (the keyboard's arrow, each pad's shoulder by the pad's id):
  // every press is told, a let-go only when the last holder lets go.
  static constexpr int64_t kKeyboard = -1;
  void Turn(Window& target, uint64_t key, int64_t holder, bool down);

  SdlMouse& mouse_;
  std::vector<int64_t> turnHolders_[2];  // left, right
};

}  // namespace velmora
