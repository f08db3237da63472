#pragma once
// The game controller: owns everything the player interacts with and decides who gets the mouse.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AuthorOverlay.h"
#include "app/Shell.h"
#include "graphics/Font.h"
#include "graphics/ScreenQuad.h"
#include "input/MouseDevice.h"
#include "location/Location.h"
#include "puzzles/Puzzle.h"
#include "state/GameFlags.h"
#include "ui/InterfaceAssets.h"
#include "ui/MainMenu.h"
#include "ui/Notice.h"
#include "ui/Screens.h"

namespace velmora {

class Game : public ShellGame, public OptionsTarget {
 public:
  Game(RenderDevice* device, Window* window, Platform* platform);
  ~Game() override;

  void Load(const char* sceneFile, uint32_t startNode, uint32_t startView) override;
  void Update(uint32_t now) override;
  void Draw(uint32_t now) override;
  // F5 switches the panoramas between the flat and the perspective view. The keyboard plays as the mouse does:
  // the arrows turn while held, Tab and Shift+Tab put the pointer on the next or previous thing the view offers,
  // Enter and Space click where the pointer is, Backspace takes the view's way back.
  void OnKey(uint64_t virtualKey) override;
  void OnKeyUp(uint64_t virtualKey) override;
  // What the options change beyond the game itself: the window (the shell's, which remembers it) and where every
  // other change is remembered.
  struct ProgramHooks {
    std::function<bool()> fullscreen;
    std::function<void()> toggleFullscreen;
    std::function<void(const char* key, const std::string& value)> remember;
    std::function<std::string()> rememberProblem;  // why remembering failed, once; empty when it did not
  };
  void SetProgramHooks(ProgramHooks hooks) { hooks_ = std::move(hooks); }
  OptionValues Options() const override;
  void ApplyOptions(const OptionValues& values) override;
  // A percentage of the system's pointer speed (kPointerSpeedMin to kPointerSpeedMax), applied where the mouse is read.
  void SetPointerSpeed(int percent);

  // Author mode (see AuthorOverlay); `check` gives the findings for the world folder.
  using WorldCheck = AuthorOverlay::WorldCheck;
  void SetAuthorMode(WorldCheck check);
  const std::vector<std::string>& AuthorFindings() const;

  // Holding H (or a gamepad's Y) outlines what can be clicked; the setting turns that off for purists.
  void SetRevealAllowed(bool allowed) { revealAllowed_ = allowed; }
  bool RevealAllowed() const { return revealAllowed_; }
  bool RevealShown() const { return revealHeld_ && revealAllowed_ && !screenOpen_; }
  static constexpr uint32_t kRevealColour = 0xFFFFE08A;
  // Shown for a moment in the bottom bar.
  void Notify(std::string_view text) override;
  const Notice* GetNotice() const { return notice_.get(); }
  // How panoramas are shown; set before Load or at any time after.
  void SetProjection(Projection projection);
  // Told whenever the player switches the projection (to remember it).
  void OnProjectionSwitched(std::function<void(Projection)> listener) { projectionSwitched_ = std::move(listener); }
  // Where the save slots live (created on the first save); empty for the working folder.
  void SetSaveFolder(std::string folder) { saveFolder_ = std::move(folder); }
  // Decoding the start picture since before the window was made (handed to the location at Load).
  void SetStartPrefetcher(std::unique_ptr<PicturePrefetcher> prefetcher) { startPrefetcher_ = std::move(prefetcher); }
  Status SaveToSlot(const char* slotFile);
  // False, with the player told and nothing changed, for a save that cannot be read or names a place (a location
  // file, a node) this world does not hold.
  bool LoadFromSlot(const char* slotFile);

  GameFlags* Flags() { return flags_.get(); }
  ScreenQuad* BottomBar() { return bottomBar_.get(); }
  MouseDevice* Mouse() { return mouse_.get(); }
  Location* GetLocation() { return location_.get(); }
  MainMenu* Menu() { return menu_.get(); }
  velmora::Screen* Screen() { return screen_.get(); }
  bool ScreenOpen() const { return screenOpen_; }

 private:
  void MenuRowTest();
  // A screen that has finished closes, and what it asked for (a load, a save) is carried out.
  void CloseFinishedScreen();
  void CarryOut(const ScreenResult& result);
  // Tab's step through the view's targets: the next after the one under the pointer (or the first), or the previous.
  void StepPointer(bool backwards);
  void TakeWayBack();
  void ReportMissingStart(const char* sceneFile);
  // A load that failed (`saving` null), or a save and why it failed.
  void ReportFailedSlot(const char* slotFile, const Status* saving);
  // On standard error and in a message box: for what a player must not miss.
  void TellPlayer(const std::string& text);

  RenderDevice* device_;
  Window* window_;
  Platform* platform_;
  bool screenOpen_ = false;
  Projection projection_ = Projection::Flat;
  std::string saveFolder_;
  std::function<void(Projection)> projectionSwitched_;
  ProgramHooks hooks_;
  int pointerSpeed_ = 100;
  std::unique_ptr<PicturePrefetcher> startPrefetcher_;
  // Declared in the order they depend on each other, so they are destroyed in reverse: the location (which
  // borrows the flags, the device and the mouse's window) first, the open screen last.
  std::unique_ptr<velmora::Screen> screen_;
  std::unique_ptr<GameFlags> flags_;
  std::unique_ptr<ScreenQuad> bottomBar_;
  std::unique_ptr<Notice> notice_;
  uint32_t now_ = 0;  // the time of the frame last handed in
  bool revealHeld_ = false, revealAllowed_ = true;
  bool leftHeld_ = false, rightHeld_ = false;  // the arrows (or what stands for them) held now
  std::unique_ptr<AuthorOverlay> author_;
  std::unique_ptr<MainMenu> menu_;
  std::unique_ptr<MouseDevice> mouse_;
  std::unique_ptr<InputSystem> input_;
  std::unique_ptr<Location> location_;
};

using assets::CursorFile;
using assets::kCursorFiles;

}  // namespace velmora
