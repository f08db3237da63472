#include "system/SdlPresenter.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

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

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  SDL_Renderer* r = nullptr;
  if (UseSoftwareRenderer()) {
    // And the window's own surface must not be an OpenGL texture behind the scenes either.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (r == nullptr) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (r == nullptr) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return r;
}

}  // namespace

std::unique_ptr<Presenter> CreateSdlPresenter(SDL_Window* window, bool& mustRedraw, std::string& problem) {
  SDL_Renderer* r = CreateRenderer(window);
  if (r == nullptr) {
    problem = SDL_GetError();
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
  return std::make_unique<SdlPresenter>(r, t, mustRedraw);
}

}  // namespace velmora
