#pragma once
// A platform without a screen: frames go to memory and the mouse is scripted.
#include <functional>

#include "doubles/ManualAudio.h"
#include "doubles/MemoryPresenter.h"
#include "doubles/ScriptedMouse.h"
#include "system/Platform.h"

namespace velmora {

// A window nobody sees; it remembers whether it was asked to fill the screen.
class HeadlessWindow : public NativeWindow {
 public:
  void Show() override { shown = true; }
  bool SetFullscreen(bool on) override {
    fullscreen = on;
    return true;
  }
  bool Fullscreen() const override { return fullscreen; }
  bool shown = false;
  bool fullscreen = false;
};

class HeadlessPlatform : public Platform {
 public:
  std::unique_ptr<NativeWindow> CreateMainWindow(const char*, uint32_t, uint32_t) override;
  void ShowCredits(const char*, const char*) override { ++creditsShown; }
  void ShowError(const char*, const char* text) override { lastError = text; }
  std::unique_ptr<Presenter> CreatePresenter(NativeWindow*) override;
  bool CanCreateDirect3D() override { return !failDirect3D; }
  EventPump* Pump() override { return pump; }
  MouseSource* Mouse() override { return &mouse; }
  AudioBackend* Audio() override { return &audio; }

  // The presenter of the last device made; owned by that device.
  MemoryPresenter* presenter = nullptr;
  // The last window made; owned by the shell.
  HeadlessWindow* nativeWindow = nullptr;
  ScriptedMouse mouse;
  ManualAudio audio;
  EventPump* pump = nullptr;
  bool failDevice = false;
  bool failDirect3D = false;
  int creditsShown = 0;
  std::string lastError;
};

}  // namespace velmora
