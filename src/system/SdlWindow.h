/*
 * Owns one SDL window: the destructor destroys it, so a pointer taken from Get() must not be used
 * after this object is gone.
 */
#pragma once
// The game's one SDL window.
#include <SDL.h>

#include "system/Messages.h"

namespace velmora {

class SdlWindow : public NativeWindow {
 public:
  explicit SdlWindow(SDL_Window* w) : window_(w) {}
  ~SdlWindow() override { SDL_DestroyWindow(window_); }
  void Show() override {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }
  bool SetFullscreen(bool on) override {
    return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  }
  // SDL's desktop flag contains the plain fullscreen bit, so either mode counts.
  bool Fullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
  SDL_Window* Get() const { return window_; }

 private:
  SDL_Window* window_;
};

}  // namespace velmora
