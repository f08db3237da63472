// The real platform: an SDL window, renderer, event queue and relative mouse.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "system/Diagnostics.h"
#include "system/MediaGraph.h"
#include "system/MouseSource.h"
#include "system/Platform.h"
#include "system/Screen.h"

namespace velmora {
namespace {

constexpr uint64_t kFrameTicks = 1000000 / 60;  // microseconds of a 60 Hz frame

uint64_t NowMicros() { return SDL_GetPerformanceCounter() * 1000000 / SDL_GetPerformanceFrequency(); }

// Without a graphics device OpenGL is drawn on the processor: setting it up costs a tenth of a second at start and
// gains nothing for frames we compose ourselves, so SDL's own software renderer presents them instead. A player's
// SDL_RENDER_DRIVER still decides.
bool UseSoftwareRenderer() {
#ifdef __linux__
  if (const char* chosen = std::getenv("SDL_RENDER_DRIVER"); chosen != nullptr && *chosen != '\0') return false;
  std::error_code error;
  // Stepping with the error code: a folder that stops being readable half way through never throws.
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return false;
  return !std::filesystem::exists("/dev/nvidia0", error);
#else
  return false;
#endif
}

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
  bool Fullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
  SDL_Window* Get() const { return window_; }

 private:
  SDL_Window* window_;
};

// Shows frames at most 60 times a second. Where the display gives no vsync (a software renderer, Xvfb, some
// virtual machines) it sleeps to the next tick instead of spinning, and a frame equal to the one on screen is not
// sent again unless the window was uncovered or resized: idle in a node, the game then costs next to nothing.
class SdlPresenter : public Presenter {
 public:
  SdlPresenter(SDL_Renderer* r, SDL_Texture* t, bool& mustRedraw)
      : renderer_(r),
        texture_(t),
        mustRedraw_(mustRedraw),
        shown_(static_cast<size_t>(screen::kWidth) * screen::kHeight) {}
  ~SdlPresenter() override {
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  HRESULT Present(const uint32_t* pixels, size_t pitchPixels, uint32_t width, uint32_t height) override {
    if (mustRedraw_ || !SameAsShown(pixels, pitchPixels, width, height)) {
      if (SDL_UpdateTexture(texture_, nullptr, pixels, static_cast<int>(pitchPixels * 4)) != 0) return E_FAIL;
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
      Remember(pixels, pitchPixels, width, height);
      mustRedraw_ = false;
    }
    WaitForTick();
    return S_OK;
  }

 private:
  bool SameAsShown(const uint32_t* pixels, size_t pitch, uint32_t width, uint32_t height) const {
    if (!haveShown_ || width != screen::kWidth || height != screen::kHeight) return false;
    for (uint32_t y = 0; y < height; ++y)
      if (std::memcmp(pixels + y * pitch, shown_.data() + static_cast<size_t>(y) * width,
                      static_cast<size_t>(width) * 4) != 0)
        return false;
    return true;
  }
  void Remember(const uint32_t* pixels, size_t pitch, uint32_t width, uint32_t height) {
    haveShown_ = width == screen::kWidth && height == screen::kHeight;
    if (!haveShown_) return;
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(shown_.data() + static_cast<size_t>(y) * width, pixels + y * pitch, static_cast<size_t>(width) * 4);
  }
  // With vsync the present has already waited, and this returns at once.
  void WaitForTick() {
    const uint64_t now = NowMicros();
    if (nextTick_ == 0 || now > nextTick_ + kFrameTicks) nextTick_ = now;  // first frame, or fell behind: no catch-up
    if (now < nextTick_) SDL_Delay(static_cast<uint32_t>((nextTick_ - now + 999) / 1000));
    nextTick_ += kFrameTicks;
  }

  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  bool& mustRedraw_;
  std::vector<uint32_t> shown_;
  bool haveShown_ = false;
  uint64_t nextTick_ = 0;
};

// Relative motion when the driver offers it, absolute deltas otherwise; never fails to start.
class SdlMouse : public MouseSource {
 public:
  HRESULT Acquire() override {
    if (acquired_) return S_OK;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return E_FAIL;
    relative_ = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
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
    PadMotion(state);
    if (speed_ != 100) {
      // Scaled with the remainder kept, so that slow motion still moves at low speeds.
      restX_ += state.lX * speed_;
      restY_ += state.lY * speed_;
      state.lX = restX_ / 100, state.lY = restY_ / 100;
      restX_ -= state.lX * 100, restY_ -= state.lY * 100;
    }
    state.buttons[0] =
        ((buttons & SDL_BUTTON_LMASK) != 0 || latchedLeft_ || PadHeld(SDL_CONTROLLER_BUTTON_A)) ? 0x80 : 0;
    state.buttons[1] = (buttons & SDL_BUTTON_RMASK) != 0 ? 0x80 : 0;
    state.buttons[2] = (buttons & SDL_BUTTON_MMASK) != 0 ? 0x80 : 0;
    latchedLeft_ = false;
    return S_OK;
  }
  void SetSpeed(int percent) override { speed_ = percent; }

  // Gamepads, through SDL's game controller interface: the left stick moves the pointer, A is the left button.
  void AddPad(int deviceIndex) {
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
      for (SDL_GameController* p : pads_)
        if (p == pad) {
          SDL_GameControllerClose(pad);  // opened twice: SDL counts, we keep one
          return;
        }
      pads_.push_back(pad);
    }
  }
  void RemovePad(SDL_JoystickID id) {
    if (const int i = PadIndex(id); i >= 0) {
      SDL_GameControllerClose(pads_[static_cast<size_t>(i)]);
      pads_.erase(pads_.begin() + i);
    }
  }
  void ClosePads() {
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    pads_.clear();
  }
  bool HasPad(SDL_JoystickID id) const { return PadIndex(id) >= 0; }

  // A press seen in the event queue is reported by the next read, even if already released.
  void LatchLeftPress() { latchedLeft_ = true; }

 private:
  bool acquired_ = false;
  bool relative_ = false;
  int PadIndex(SDL_JoystickID id) const {
    for (size_t i = 0; i < pads_.size(); ++i)
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == id) return static_cast<int>(i);
    return -1;
  }
  bool PadHeld(SDL_GameControllerButton button) const {
    for (SDL_GameController* p : pads_)
      if (SDL_GameControllerGetButton(p, button) != 0) return true;
    return false;
  }
  // Past a dead zone the stick's push, squared for fine control near the middle, sets a speed that also grows over
  // the first half second of a push (acceleration); whole pixels are reported and the rest carried.
  void PadMotion(MouseState& state) {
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

  std::vector<SDL_GameController*> pads_;
  float padRamp_ = 0.0f, padRestX_ = 0.0f, padRestY_ = 0.0f;
  bool latchedLeft_ = false;
  int lastX_ = 0, lastY_ = 0;
  int speed_ = 100;
  int32_t restX_ = 0, restY_ = 0;
};

class SdlEventPump : public EventPump {
 public:
  explicit SdlEventPump(SdlMouse& mouse) : mouse_(mouse) {}
  // Set when the window's pixels were lost or rescaled: the next frame is shown even if unchanged.
  bool mustRedraw = true;
  void Pump(Window& target) override {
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

 private:
  void LetGo(Window& target) {
    turnHolders_[0].clear();
    turnHolders_[1].clear();
    PostMessage(&target, WM_KEYUP, VK_LEFT, 0);
    PostMessage(&target, WM_KEYUP, VK_RIGHT, 0);
    PostMessage(&target, WM_KEYUP, VK_H, 0);
  }
  // The pad's buttons become the keys that do the same: the shoulders turn as the arrows, Y holds the reveal as H,
  // Start is the menu key, B steps back as Backspace. A is read as the mouse's button; a press is latched here.
  void PadButton(Window& target, const SDL_ControllerButtonEvent& b) {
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

  void Key(Window& target, const SDL_KeyboardEvent& key) {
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

  // A turn lasts while any of its holders holds it (the keyboard's arrow, each pad's shoulder by the pad's id):
  // every press is told, a let-go only when the last holder lets go.
  static constexpr int64_t kKeyboard = -1;
  void Turn(Window& target, uint64_t key, int64_t holder, bool down) {
    std::vector<int64_t>& holders = turnHolders_[key == VK_LEFT ? 0 : 1];
    const bool held = !holders.empty();
    std::erase(holders, holder);
    if (down) holders.push_back(holder);
    if (down || (held && holders.empty())) PostMessage(&target, down ? WM_KEYDOWN : WM_KEYUP, key, 0);
  }

  SdlMouse& mouse_;
  std::vector<int64_t> turnHolders_[2];  // left, right
};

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
    SDL_Window* w = window_->Get();
    SDL_Renderer* r = nullptr;
    if (UseSoftwareRenderer()) {
      // And the window's own surface must not be an OpenGL texture behind the scenes either.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (r == nullptr) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (r == nullptr) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (r == nullptr) {
      windowProblem_ = SDL_GetError();
      return nullptr;
    }
    SDL_RenderSetLogicalSize(r, screen::kWidth, screen::kHeight);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen::kWidth, screen::kHeight);
    if (t == nullptr) {
      SDL_DestroyRenderer(r);
      return nullptr;
    }
    return std::make_unique<SdlPresenter>(r, t, pump_.mustRedraw);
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
