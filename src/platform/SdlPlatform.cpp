// The real platform: an SDL window, renderer, event queue and relative mouse.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/MediaGraph.h"
#include "platform/MouseSource.h"
#include "platform/Platform.h"

namespace velmora {
namespace {

// An unset variable matches nothing, not even an empty value; the comparison is exact and
// case-sensitive.
bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, value) == 0;
}

class SdlWindow : public NativeWindow {
 public:
  explicit SdlWindow(SDL_Window* w) : window_(w) {}
  ~SdlWindow() override { SDL_DestroyWindow(window_); }
  void Show() override {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }
  SDL_Window* Get() const { return window_; }

 private:
  SDL_Window* window_;
};

class SdlPresenter : public Presenter {
 public:
  SdlPresenter(SDL_Renderer* r, SDL_Texture* t) : renderer_(r), texture_(t) {}
  // The presenter owns both handles. SDL_DestroyRenderer also frees the renderer's textures, so
  // the texture goes first; the other order would destroy it twice.
  ~SdlPresenter() override {
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  // Replaces the whole texture, whose size is fixed in CreatePresenter, so the two size arguments
  // go unused. SDL wants the pitch in bytes: 1024 pixels make 4096.
  HRESULT Present(const uint32_t* pixels, size_t pitchPixels, uint32_t, uint32_t) override {
    if (SDL_UpdateTexture(texture_, nullptr, pixels, static_cast<int>(pitchPixels * 4)) != 0) return E_FAIL;
    // Wipes the bars left around the picture when the window's proportions differ from it.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return S_OK;
  }

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
};

// Relative motion when the driver offers it, absolute deltas otherwise; never fails to start.
class SdlMouse : public MouseSource {
 public:
  HRESULT Acquire() override {
    if (acquired_) return S_OK;
    // Relative mode needs the video subsystem, which CreateMainWindow starts; an earlier call
    // fails and can be repeated later.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return E_FAIL;
    relative_ = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    // Starting point for the absolute fallback, so the first read reports movement since now
    // rather than the whole pointer position.
    if (!relative_) SDL_GetMouseState(&lastX_, &lastY_);
    SDL_GetRelativeMouseState(nullptr, nullptr);  // drop motion from before the game owned the mouse
    acquired_ = true;
    return S_OK;
  }
  HRESULT Unacquire() override {
    if (acquired_ && relative_) SDL_SetRelativeMouseMode(SDL_FALSE);
    acquired_ = false;
    return S_OK;
  }
  HRESULT Poll() override { return acquired_ ? S_OK : E_FAIL; }
  HRESULT GetDeviceState(MouseState& state) override {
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
    // A pressed button is 0x80, a released one 0. The latch adds a click that began and ended
    // between two reads; clearing it below limits it to one read.
    state.buttons[0] = ((buttons & SDL_BUTTON_LMASK) != 0 || latchedLeft_) ? 0x80 : 0;
    state.buttons[1] = (buttons & SDL_BUTTON_RMASK) != 0 ? 0x80 : 0;
    state.buttons[2] = (buttons & SDL_BUTTON_MMASK) != 0 ? 0x80 : 0;
    latchedLeft_ = false;
    return S_OK;
  }
  // A press seen in the event queue is reported by the next read, even if already released.
  void LatchLeftPress() { latchedLeft_ = true; }

 private:
  bool acquired_ = false;
  bool relative_ = false;
  bool latchedLeft_ = false;
  int lastX_ = 0, lastY_ = 0;
};

class SdlEventPump : public EventPump {
 public:
  explicit SdlEventPump(SdlMouse& mouse) : mouse_(mouse) {}
  void Pump(Window& target) override {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      switch (e.type) {
        case SDL_QUIT: PostMessage(&target, WM_DESTROY, 0, 0); break;
        case SDL_KEYDOWN: {
          // Keycodes ignore modifiers, so Shift+A posts 'a'. F5 has a keycode far above 127 and
          // needs its own branch; other keys outside 1 to 127, such as the arrows, are dropped.
          SDL_Keycode sym = e.key.keysym.sym;
          if (sym == SDLK_ESCAPE)
            PostMessage(&target, WM_CHAR, 27, 0);
          else if (sym == SDLK_F5)
            PostMessage(&target, WM_KEYDOWN, VK_F5, 0);
          else if (sym > 0 && sym < 128)
            PostMessage(&target, WM_CHAR, static_cast<uint64_t>(sym), 0);
          break;
        }
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) PostMessage(&target, WM_PAINT, 0, 0);
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) mouse_.LatchLeftPress();
          break;
        default: break;  // motion and the rest are read by polling, never queued
      }
    }
  }

 private:
  SdlMouse& mouse_;
};

class SdlPlatform : public Platform {
 public:
  // The pump keeps a reference to mouse_, which is declared before it and therefore outlives it.
  SdlPlatform() : pump_(mouse_) {}
  ~SdlPlatform() override {
    // Audio is released by hand because members are destroyed after this body, when SDL_Quit would
    // already have shut the library down beneath it.
    audio_.reset();
    if (videoReady_) SDL_Quit();
  }

  std::unique_ptr<NativeWindow> CreateMainWindow(const char* title, uint32_t width, uint32_t height) override {
    // Video starts once, on the first call; a failure leaves the flag false, so a later call tries
    // again.
    if (!videoReady_) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
      videoReady_ = true;
    }
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (!EnvIs("VELMORA_WINDOWED", "1")) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(width),
                                     static_cast<int>(height), flags);
    if (w == nullptr) return nullptr;
    auto window = std::make_unique<SdlWindow>(w);
    // A borrowed pointer: the caller owns the window, and CreatePresenter accepts only this latest
    // one.
    window_ = window.get();
    return window;
  }

  void ShowCredits(const char* title, const char* text) override {
    if (!HasVisibleDisplay() || EnvIs("VELMORA_NO_CREDITS", "1")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, nullptr);
  }

  void ShowError(const char* title, const char* text) override {
    if (!HasVisibleDisplay() || EnvIs("VELMORA_NO_CREDITS", "1")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, nullptr);
  }

  std::unique_ptr<Presenter> CreatePresenter(NativeWindow* window) override {
    if (window == nullptr || window != window_) return nullptr;
    SDL_Window* w = window_->Get();
    // Hardware drawing paced by the display's refresh is tried first, then software drawing; null
    // means neither could start.
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (r == nullptr) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (r == nullptr) return nullptr;
    // Scales the fixed-size picture to the window while keeping its proportions.
    SDL_RenderSetLogicalSize(r, RenderDevice::kWidth, RenderDevice::kHeight);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    // Each pixel is one 32-bit value, 0xAARRGGBB; streaming access suits an upload on every
    // Present.
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, RenderDevice::kWidth,
                                       RenderDevice::kHeight);
    if (t == nullptr) {
      SDL_DestroyRenderer(r);
      return nullptr;
    }
    return std::make_unique<SdlPresenter>(r, t);
  }

  EventPump* Pump() override { return &pump_; }
  MouseSource* Mouse() override { return &mouse_; }
  AudioBackend* Audio() override {
    // Made on first use and kept, so later calls return the same backend; the platform keeps
    // ownership.
    if (!audio_) audio_ = CreateMixerAudio();
    return audio_.get();
  }

 private:
  // False until CreateMainWindow has started video, and for SDL's dummy and offscreen drivers,
  // where nobody could see or close a message box.
  bool HasVisibleDisplay() const {
    if (!videoReady_) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
  }

  bool videoReady_ = false;
  SdlWindow* window_ = nullptr;
  SdlMouse mouse_;
  SdlEventPump pump_;
  std::unique_ptr<AudioBackend> audio_;
};

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform() { return std::make_unique<SdlPlatform>(); }

}  // namespace velmora
