// The real platform: an SDL window, renderer, event queue and relative mouse.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "system/Diagnostics.h"
#include "system/MediaGraph.h"
#include "system/Platform.h"
#include "system/SdlEventPump.h"
#include "system/SdlMouse.h"
#include "system/SdlPresenter.h"
#include "system/SdlWindow.h"

namespace velmora {
namespace {

class SdlPlatform : public Platform {
 public:
  explicit SdlPlatform(const DisplayOptions& options) : options_(options), pump_(mouse_) {}
  ~SdlPlatform() override {
    audio_.reset();
    mouse_.ClosePads();
    if (videoReady_) SDL_Quit();
  }

  std::unique_ptr<NativeWindow> CreateMainWindow(const char* title, uint32_t width, uint32_t height) override {
    if (!videoReady_) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        windowProblem_ = SDL_GetError();
        if (windowProblem_.empty()) windowProblem_ = "no video driver could start";
        return nullptr;
      }
      videoReady_ = true;
      // Gamepads are welcome, not needed: without the subsystem the game plays by mouse and keyboard.
      if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Say("gamepads cannot be used: %s\n", SDL_GetError());
    }
    // SDL falls back to drivers that show nothing when there is no display: a game nobody can see must not run
    // for ever. Asked for by name (the tests, a player's choice), they are used.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!HasVisibleDisplay() && (asked == nullptr || *asked == '\0')) {
      const char* x11 = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      const char* named = x11 != nullptr && *x11 != '\0'           ? x11
                          : wayland != nullptr && *wayland != '\0' ? wayland
                                                                   : nullptr;
      // A display that is named but cannot be reached is not the same story as none at all.
      windowProblem_ = named != nullptr ? std::string("the display \"") + named + "\" could not be reached"
                                        : "there is no display to show it on (DISPLAY and WAYLAND_DISPLAY are not set)";
      return nullptr;
    }
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(width),
                                     static_cast<int>(height), flags);
    if (w == nullptr) {
      windowProblem_ = SDL_GetError();
      return nullptr;
    }
    windowProblem_.clear();
    auto window = std::make_unique<SdlWindow>(w);
    window_ = window.get();
    return window;
  }

  void ShowCredits(const char* title, const char* text) override {
    if (!options_.messageBoxes || !HasVisibleDisplay()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, nullptr);
  }

  void ShowError(const char* title, const char* text) override {
    // Also before any window: a start that fails must be seen by players who started from the desktop's menu.
    if (!options_.messageBoxes) return;
    if (!videoReady_ && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) videoReady_ = true;
    if (!HasVisibleDisplay()) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, nullptr) != 0)
      Say("the message box could not be shown: %s\n", SDL_GetError());
  }

  std::unique_ptr<Presenter> CreatePresenter(NativeWindow* window) override {
    if (window == nullptr || window != window_) return nullptr;
    return CreateSdlPresenter(window_->Get(), pump_.mustRedraw, windowProblem_);
  }

  std::string WindowProblem() const override { return windowProblem_; }
  EventPump* Pump() override { return &pump_; }
  MouseSource* Mouse() override { return &mouse_; }
  AudioBackend* Audio() override {
    if (!audio_) audio_ = CreateMixerAudio();
    return audio_.get();
  }

 private:
  bool HasVisibleDisplay() const {
    if (!videoReady_) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
  }

  DisplayOptions options_;
  bool videoReady_ = false;
  std::string windowProblem_;
  SdlWindow* window_ = nullptr;
  SdlMouse mouse_;
  SdlEventPump pump_;
  std::unique_ptr<AudioBackend> audio_;
};

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const DisplayOptions& options) {
  return std::make_unique<SdlPlatform>(options);
}

}  // namespace velmora
