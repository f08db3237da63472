/*
 * Opens the window and the drawing device, then alternates between window messages and frames
 * until the quit message is taken. Step handles one waiting message or, when there is none,
 * updates the game, passes on a screenshot report and draws. Messages arrive in WindowProc, which
 * tries the program's own keys before the game sees them. Every way out goes through Quit, which
 * releases the game and the device and posts the message that ends the loop. CreateMainWindow has
 * to come before InitDevice, which fails without a window.
 */
#include "app/Shell.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "media/Picture.h"
#include "system/Diagnostics.h"
#include "system/MediaGraph.h"
#include "system/Screen.h"

namespace velmora {

const char* const kCreditText =
    "Velmora\n\n"
    "A first-person adventure of stone rooms, old doors and quiet puzzles.\n\n"
    "Rest the pointer at the left or right edge of the screen to look around.\n"
    "The pointer changes over things you can use: click to walk, open or touch.\n"
    "Move the pointer to the top of the screen for the menu: open, save, about, exit.\n"
    "Or play with the keyboard: the arrows turn, Tab finds what you can use, Enter clicks, Backspace steps back.\n\n"
    "Press Escape at any time to quit.";

Shell::Shell(Platform& platform, GameFactory factory) : platform_(platform), factory_(std::move(factory)) {}

Shell::~Shell() {
  Cleanup();
  // The pump was given a plain pointer to the window, so it is taken away before the window is
  // destroyed. Run does this at its own end, but a shell can also be driven by Step alone.
  queue_.SetPump(nullptr, nullptr);
  window_.reset();
  native_.reset();
}

void Shell::CreateMainWindow() {
  if (window_) return;
  native_ = platform_.CreateMainWindow("Velmora", RenderDevice::kWidth, RenderDevice::kHeight);
  // The callback captures this, so the window must not outlive the shell.
  window_ = std::make_unique<Window>(
      queue_, [this](Window* w, uint32_t m, uint64_t wp, int64_t lp) { return WindowProc(w, m, wp, lp); });
  window_->SetNative(native_.get());
}

int Shell::Run() {
  CreateMainWindow();
  if (!native_ || !InitDevice()) {
    // Said, not swallowed: a game that cannot show itself ends at once and tells why.
    std::string why = platform_.WindowProblem();
    if (why.empty()) why = "the display gave no window to draw in";
    Say("cannot open a window: %s\n", why.c_str());
    return 1;
  }
  platform_.ShowCredits("Velmora", kCreditText);
  window_->Show();
  queue_.SetPump(platform_.Pump(), window_.get());
  MSG msg;
  PeekMessage(queue_, msg, false);
  while (Step()) {
  }
  queue_.SetPump(nullptr, nullptr);
  shots_.Finish();  // a shot taken just before quitting still lands
  return 0;
}

bool Shell::Step() {
  MSG msg;
  // One message is handled per call and no frame is drawn in that pass, so waiting messages are
  // worked off before the next update.
  if (PeekMessage(queue_, msg, true)) {
    if (msg.message == WM_QUIT) return false;
    window_->Dispatch(msg);
    return true;
  }
  const uint32_t now = platform_.FrameTime();
  if (game_) {
    inGameUpdate_ = true;
    game_->Update(now);
    inGameUpdate_ = false;
    if (quitDeferred_) {
      // A quit asked for inside the update: clean up now that it has returned, and skip this frame.
      quitDeferred_ = false;
      Cleanup();
      // Step still returns true here; the loop ends when a later pass takes this message from the
      // queue.
      PostQuitMessage(queue_, 0);
      return true;
    }
  }
  // game_ is tested first, so that without a game no report is taken out of the queue and lost. At
  // most one is shown per frame; others wait for the next.
  if (game_ && shots_.TakeReport(report_)) game_->Notify(report_);
  RenderFrame(now);
  return true;
}

bool Shell::InitDevice() {
  if (!window_) return false;
  direct3d_ = CreateDirect3D(platform_);
  if (!direct3d_) return false;
  device_ = direct3d_->CreateDevice(native_.get());
  if (!device_) return false;
  Setup2DView();
  // A missing factory, or one that returns null, is no failure: the shell then runs without a game
  // and shows the clear colour.
  game_ = factory_ ? factory_(*device_, *window_, platform_) : nullptr;
  if (game_) game_->Load(kStartFile, kStartNode, kStartView);
  return true;
}

void Shell::Setup2DView() {
  device_->SetTransform(TransformType::World, Matrix::Identity());
  device_->SetTransform(TransformType::View, Matrix::Identity());
  device_->SetTransform(TransformType::Projection, Matrix::OrthoLH(static_cast<float>(screen::kWidth),
                                                                   static_cast<float>(screen::kHeight), 0.0f, 1.0f));
  device_->SetRenderState(RenderState::Lighting, 1);
  // With depth testing off, the order of drawing decides what covers what.
  device_->SetRenderState(RenderState::ZEnable, 0);
}

void Shell::RenderFrame(uint32_t now) {
  // After Cleanup the loop may still pass here before it takes the quit message.
  if (!device_) return;
  device_->Clear(kClearColour);
  // A scene that cannot begin is neither presented nor counted, so a frames_ above 0 means a
  // picture has been drawn, which SaveScreenshot relies on.
  if (!device_->BeginScene()) return;
  if (game_) game_->Draw(now);
  device_->EndScene();
  device_->Present();
  ++frames_;
}

void Shell::Cleanup() {
  // Both Quit and the destructor come here; the second call finds nothing left and is not counted.
  if (!device_ && !direct3d_ && !game_) return;
  ++cleanups_;
  device_.reset();
  direct3d_.reset();
  game_.reset();
}

void Shell::Quit() {
  if (inGameUpdate_) {
    quitDeferred_ = true;  // the Game is still running its update: clean up once it has returned
    return;
  }
  Cleanup();
  PostQuitMessage(queue_, 0);
}

void Shell::ToggleFullscreen() {
  if (native_ == nullptr) return;
  const bool want = !native_->Fullscreen();
  // The listener is told only after the display has switched, so a refused mode is not remembered
  // in the player's settings.
  if (!native_->SetFullscreen(want)) {
    Say("the display refused to switch to %s\n", want ? "full screen" : "a window");
    if (game_) game_->Notify(want ? "The display refused full screen" : "The display refused a window");
    return;
  }
  if (game_) game_->Notify(want ? "Full screen" : "Window");
  if (keys_.fullscreenChanged) keys_.fullscreenChanged(want);
}

bool Shell::Fullscreen() const { return native_ != nullptr && native_->Fullscreen(); }

bool Shell::SaveScreenshot() {
  if (!device_ || frames_ == 0) return false;
  // In the frame loop a key is dispatched between frames, so this buffer is not caught half drawn.
  const PixelBuffer& frame = device_->BackBuffer().Pixels();
  return shots_.Take(frame.Data(), RenderDevice::kWidth, RenderDevice::kHeight, frame.Pitch(), keys_.screenshotFolder,
                     std::time(nullptr));
}

void Shell::StepVolume(int direction) {
  AudioBackend* audio = platform_.Audio();
  if (audio == nullptr) return;
  const int before = audio->Volume();
  // The result is read back instead of computed, because the backend may hold the volume at a
  // limit. At 100 a press of + asks for 110; if it stays at 100, the player still sees "Volume
  // 100%", but volumeChanged is not called.
  audio->SetVolume(before + direction * kVolumeStep);
  if (game_) game_->Notify("Volume " + std::to_string(audio->Volume()) + "%");
  if (audio->Volume() != before && keys_.volumeChanged) keys_.volumeChanged(audio->Volume());
}

bool Shell::ProgramKey(uint32_t message, uint64_t key) {
  // With Alt held, Enter arrives as a system key message, so a plain Enter falls through to the
  // game.
  if ((message == WM_SYSKEYDOWN && key == VK_RETURN) || (message == WM_KEYDOWN && key == VK_F11)) {
    ToggleFullscreen();
  } else if (message == WM_KEYDOWN && key == VK_F12) {
    // On a US keyboard '_' and '=' share their keys with - and +, so the volume keys work with or
    // without Shift.
    SaveScreenshot();
  } else if ((message == WM_CHAR && (key == '-' || key == '_')) || (message == WM_KEYDOWN && key == VK_SUBTRACT)) {
    StepVolume(-1);
  } else if ((message == WM_CHAR && (key == '+' || key == '=')) || (message == WM_KEYDOWN && key == VK_ADD)) {
    StepVolume(+1);
  } else {
    return false;
  }
  return true;
}

int64_t Shell::WindowProc(Window*, uint32_t message, uint64_t wParam, int64_t) {
  if (ProgramKey(message, wParam)) return 0;
  switch (message) {
    case WM_DESTROY: Quit(); return 0;
    case WM_PAINT: return 0;
    case WM_CHAR:
      if (wParam == 27) Quit();  // Escape; every other character is swallowed
      return 0;
    case WM_KEYDOWN:
      if (game_) game_->OnKey(wParam);
      return 0;
    case WM_KEYUP:
      if (game_) game_->OnKeyUp(wParam);
      return 0;
    default: return 0;
  }
}

}  // namespace velmora
