#pragma once
// The program's outermost loop, run by main (Main.cpp): window, device, frame loop and orderly shutdown.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Screenshots.h"
#include "renderer/Direct3D.h"
#include "state/StartPlace.h"
#include "system/Messages.h"
#include "system/Platform.h"
#include "ui/Screens.h"

namespace velmora {

// What the shell needs of the game controller.
class ShellGame {
 public:
  virtual ~ShellGame() = default;
  virtual void Load(const char* sceneFile, uint32_t startNode, uint32_t startView) = 0;
  // Once a frame, in this order, with the frame's time (the clock read once by the shell).
  virtual void Update(uint32_t now) = 0;
  virtual void Draw(uint32_t now) = 0;
  // A key without a character (WM_KEYDOWN's virtual key); games that use none ignore it.
  virtual void OnKey(uint64_t) {}
  // A held key let go (WM_KEYUP).
  virtual void OnKeyUp(uint64_t) {}
  // A short message for the player about what a key of the program did (the shell's keys).
  virtual void Notify(std::string_view) {}
};

using GameFactory = std::function<std::unique_ptr<ShellGame>(RenderDevice& device, Window& window, Platform& platform)>;

inline constexpr uint32_t kClearColour = 0xFF0000FF;

extern const char* const kCreditText;

// The keys that belong to the program rather than to the story: full screen, screenshots and the volume. The
// listeners remember a change in the player's settings.
struct PlayerKeys {
  std::string screenshotFolder = ".";
  std::function<void(bool fullscreen)> fullscreenChanged;
  std::function<void(int volume)> volumeChanged;
};

class Shell {
 public:
  Shell(Platform& platform, GameFactory factory);
  ~Shell();

  // The whole life of the program: 0, or 1 when no window could be opened.
  int Run();

  // The hidden main window; Run makes it first.
  void CreateMainWindow();
  [[nodiscard]] bool InitDevice();
  // One pass of the frame loop: a waiting message, or an update and a frame. False once the quit message is taken.
  bool Step();
  void Setup2DView();
  void RenderFrame(uint32_t now);
  void Cleanup();
  int64_t WindowProc(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
  void SetPlayerKeys(PlayerKeys keys) { keys_ = std::move(keys); }
  // Alt+Enter and F11.
  void ToggleFullscreen();
  bool Fullscreen() const;
  // F12: the frame as last shown, as a PNG with a time-stamped name in the screenshot folder, written on the
  // writer's thread; false when there is no frame yet or too many shots are still being written.
  bool SaveScreenshot();
  // Waits for every screenshot taken so far; the paths written.
  std::vector<std::string> FinishScreenshots() { return shots_.Finish(); }
  // - and +: by kVolumeStep, between 0 and 100.
  void StepVolume(int direction);

  Window* GetWindow() { return window_.get(); }
  MessageQueue& Queue() { return queue_; }
  RenderDevice* Device() { return device_.get(); }
  ShellGame* Game() { return game_.get(); }
  int CleanupCount() const { return cleanups_; }
  int FrameCount() const { return frames_; }

 private:
  void Quit();
  bool ProgramKey(uint32_t message, uint64_t key);

  Platform& platform_;
  GameFactory factory_;
  MessageQueue queue_;
  std::unique_ptr<NativeWindow> native_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Direct3D> direct3d_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<ShellGame> game_;
  PlayerKeys keys_;
  ScreenshotWriter shots_;
  std::string report_;  // the last screenshot report, its buffer kept for the next
  bool inGameUpdate_ = false;
  bool quitDeferred_ = false;
  int cleanups_ = 0;
  int frames_ = 0;
};

}  // namespace velmora
