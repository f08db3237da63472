#include "system/SdlEventPump.h"

#include <algorithm>

namespace velmora {

using Kind = InputEvent::Kind;

void SdlEventPump::Pump(Window& target) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Hear(target, e);
}

void SdlEventPump::Hear(Window& target, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: Post(target, {Kind::Quit}); break;
    case SDL_KEYDOWN:
      if (const auto key = KeyPressed(e.key.keysym, e.key.repeat != 0)) Act(target, *key, kKeyboard, true);
      break;
    case SDL_KEYUP:
      if (const auto key = KeyReleased(e.key.keysym)) Act(target, *key, kKeyboard, false);
      break;
    case SDL_WINDOWEVENT: WindowChanged(target, e.window); break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) mouse_.LatchLeftPress();
      break;
    case SDL_CONTROLLERDEVICEADDED: mouse_.AddPad(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(target, e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (mouse_.HasPad(e.cbutton.which)) PadButton(target, e.cbutton);
      break;
    default: break;  // motion and the rest are read by polling, never queued
  }
}

void SdlEventPump::WindowChanged(Window& target, const SDL_WindowEvent& e) {
  // A key let go in another window is never heard: a held arrow must not turn the view for ever.
  if (e.event == SDL_WINDOWEVENT_FOCUS_LOST) LetGo(target);
  if (e.event == SDL_WINDOWEVENT_EXPOSED || e.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    mustRedraw = true;
    Post(target, {Kind::Redraw});
  }
}

// A is read as the mouse's button; a press is latched here, so that a tap between two reads still clicks.
void SdlEventPump::PadButton(Window& target, const SDL_ControllerButtonEvent& b) {
  const bool down = b.state == SDL_PRESSED;
  if (b.button == SDL_CONTROLLER_BUTTON_A) {
    if (down) mouse_.LatchLeftPress();
  } else if (const auto key = PadKey(b.button)) {
    Act(target, *key, b.which, down);
  }
}

// A pad pulled out while a shoulder was held must not turn the view for ever; another's turn goes on.
void SdlEventPump::PadRemoved(Window& target, SDL_JoystickID pad) {
  mouse_.RemovePad(pad);
  for (const GameKey& key : PadHeldKeys()) Act(target, key, pad, false);
}

void SdlEventPump::LetGo(Window& target) {
  for (auto& [key, holders] : turnHolders_) holders.clear();
  for (const GameKey& key : HeldKeys()) Post(target, {Kind::KeyUp, key.press.code});
}

void SdlEventPump::Act(Window& target, const GameKey& key, int64_t holder, bool down) {
  if (key.hold == Hold::Turn) {
    Turn(target, key.press.code, holder, down);
  } else if (down) {
    Post(target, key.press);
  } else if (key.hold == Hold::Release) {
    Post(target, {Kind::KeyUp, key.press.code});
  }
}

// A turn lasts while any of its holders holds it: every press is told, a let-go only when the last holder lets go.
void SdlEventPump::Turn(Window& target, uint64_t key, int64_t holder, bool down) {
  auto turn = std::find_if(turnHolders_.begin(), turnHolders_.end(), [key](const auto& t) { return t.first == key; });
  if (turn == turnHolders_.end()) turn = turnHolders_.insert(turnHolders_.end(), {key, {}});
  std::vector<int64_t>& holders = turn->second;
  const bool held = !holders.empty();
  std::erase(holders, holder);
  if (down) holders.push_back(holder);
  if (down || (held && holders.empty())) Post(target, {down ? Kind::KeyDown : Kind::KeyUp, key});
}

}  // namespace velmora
