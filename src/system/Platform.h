#pragma once
// Everything that differs between a real run and a test is chosen here, when the shell starts.
#include <cstdint>
#include <memory>
#include <string>

#include "system/Clock.h"
#include "system/Messages.h"
#include "system/Presenter.h"

namespace velmora {

class MouseSource;
class AudioBackend;

class Platform {
 public:
  virtual ~Platform() = default;
  // The main window, created hidden; null when there is no display.
  virtual std::unique_ptr<NativeWindow> CreateMainWindow(const char* title, uint32_t width, uint32_t height) = 0;
  // Blocks until the player dismisses it; skipped where nobody could see it.
  virtual void ShowCredits(const char* title, const char* text) = 0;
  virtual void ShowError(const char* title, const char* text) = 0;
  // Why the last CreateMainWindow or CreatePresenter gave nothing, in words for the player; empty when it worked.
  virtual std::string WindowProblem() const { return ""; }
  // Null when no device can be made (no display, no renderer).
  virtual std::unique_ptr<Presenter> CreatePresenter(NativeWindow* window) = 0;
  virtual bool CanCreateDirect3D() { return true; }
  virtual EventPump* Pump() = 0;
  virtual MouseSource* Mouse() = 0;
  virtual AudioBackend* Audio() = 0;
  // The time of the frame about to be made (milliseconds, wrapping), read once a frame by the shell: the game's
  // one reading of the clock. A replay answers with the journal's time for that frame.
  virtual uint32_t FrameTime() { return timeGetTime(); }
};

// How the real platform starts.
struct DisplayOptions {
  bool fullscreen = true;    // letterboxed 1024 x 768 on the whole screen, or a resizable window
  bool messageBoxes = true;  // the credit box and error boxes; false for runs nobody watches
};

// The real platform on SDL2.
std::unique_ptr<Platform> CreateSdlPlatform(const DisplayOptions& options = {});

}  // namespace velmora
