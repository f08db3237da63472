#include "system/SdlEventPump.h"

#include <algorithm>

namespace velmora {

void SdlEventPump::Pump(Window& target) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: PostMessage(&target, WM_DESTROY, 0, 0); break;
      case SDL_KEYDOWN: Key(target, e.key); break;
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT)
          Turn(target, e.key.keysym.sym == SDLK_LEFT ? VK_LEFT : VK_RIGHT, kKeyboard, false);
        if (e.key.keysym.sym == SDLK_h) PostMessage(&target, WM_KEYUP, VK_H, 0);
        break;
      case SDL_WINDOWEVENT:
        // A key let go in another window is never heard: a held arrow must not turn the view for ever.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LetGo(target);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          mustRedraw = true;
          PostMessage(&target, WM_PAINT, 0, 0);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) mouse_.LatchLeftPress();
        break;
      case SDL_CONTROLLERDEVICEADDED: mouse_.AddPad(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED:
        mouse_.RemovePad(e.cdevice.which);
        // A pad pulled out while a shoulder was held must not turn the view for ever; another's turn goes on.
        Turn(target, VK_LEFT, e.cdevice.which, false);
        Turn(target, VK_RIGHT, e.cdevice.which, false);
        PostMessage(&target, WM_KEYUP, VK_H, 0);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (mouse_.HasPad(e.cbutton.which)) PadButton(target, e.cbutton);
        break;
      default: break;  // motion and the rest are read by polling, never queued
    }
  }
}

void SdlEventPump::LetGo(Window& target) {
  turnHolders_[0].clear();
  turnHolders_[1].clear();
  PostMessage(&target, WM_KEYUP, VK_LEFT, 0);
  PostMessage(&target, WM_KEYUP, VK_RIGHT, 0);
  PostMessage(&target, WM_KEYUP, VK_H, 0);
}

// The pad's buttons become the keys that do the same: the shoulders turn as the arrows, Y holds the reveal as H,
// Start is the menu key, B steps back as Backspace. A is read as the mouse's button; a press is latched here.
void SdlEventPump::PadButton(Window& target, const SDL_ControllerButtonEvent& b) {
  const bool down = b.state == SDL_PRESSED;
  const uint32_t message = down ? WM_KEYDOWN : WM_KEYUP;
  switch (b.button) {
    case SDL_CONTROLLER_BUTTON_A:
      if (down) mouse_.LatchLeftPress();
      break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: Turn(target, VK_LEFT, b.which, down); break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: Turn(target, VK_RIGHT, b.which, down); break;
    case SDL_CONTROLLER_BUTTON_Y: PostMessage(&target, message, VK_H, 0); break;
    case SDL_CONTROLLER_BUTTON_START:
      if (down) PostMessage(&target, WM_KEYDOWN, VK_APPS, 0);
      break;
    case SDL_CONTROLLER_BUTTON_B:
      if (down) PostMessage(&target, WM_KEYDOWN, VK_BACK, 0);
      break;
    default: break;
  }
}

void SdlEventPump::Key(Window& target, const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    if (key.repeat == 0) PostMessage(&target, WM_SYSKEYDOWN, VK_RETURN, 0);
  } else if (sym == SDLK_ESCAPE) {
    PostMessage(&target, WM_CHAR, 27, 0);
  } else if (sym == SDLK_F5 || sym == SDLK_F9 || sym == SDLK_F11 || sym == SDLK_F12) {
    if (key.repeat == 0)
      PostMessage(&target, WM_KEYDOWN,
                  sym == SDLK_F5    ? VK_F5
                  : sym == SDLK_F9  ? VK_F9
                  : sym == SDLK_F11 ? VK_F11
                                    : VK_F12,
                  0);
  } else if (sym == SDLK_LEFT || sym == SDLK_RIGHT) {
    if (key.repeat == 0) Turn(target, sym == SDLK_LEFT ? VK_LEFT : VK_RIGHT, kKeyboard, true);
  } else if (sym == SDLK_APPLICATION) {
    if (key.repeat == 0) PostMessage(&target, WM_KEYDOWN, VK_APPS, 0);
  } else if (sym == SDLK_h) {
    if (key.repeat == 0) PostMessage(&target, WM_KEYDOWN, VK_H, 0);
  } else if (sym == SDLK_TAB) {
    PostMessage(&target, WM_KEYDOWN, VK_TAB | ((key.keysym.mod & KMOD_SHIFT) != 0 ? kShiftHeld : 0), 0);
  } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE || sym == SDLK_BACKSPACE) {
    if (key.repeat == 0)
      PostMessage(&target, WM_KEYDOWN, sym == SDLK_SPACE ? VK_SPACE : sym == SDLK_BACKSPACE ? VK_BACK : VK_RETURN, 0);
  } else if (sym == SDLK_KP_PLUS || sym == SDLK_KP_MINUS) {
    PostMessage(&target, WM_KEYDOWN, sym == SDLK_KP_PLUS ? VK_ADD : VK_SUBTRACT, 0);
  } else if (sym == SDLK_EQUALS && (key.keysym.mod & KMOD_SHIFT) != 0) {
    PostMessage(&target, WM_CHAR, '+', 0);  // + on keyboards where it is shifted =
  } else if (sym > 0 && sym < 128) {
    PostMessage(&target, WM_CHAR, static_cast<uint64_t>(sym), 0);
  }
}

void SdlEventPump::Turn(Window& target, uint64_t key, int64_t holder, bool down) {
  std::vector<int64_t>& holders = turnHolders_[key == VK_LEFT ? 0 : 1];
  const bool held = !holders.empty();
  std::erase(holders, holder);
  if (down) holders.push_back(holder);
  if (down || (held && holders.empty())) PostMessage(&target, down ? WM_KEYDOWN : WM_KEYUP, key, 0);
}

}  // namespace velmora
