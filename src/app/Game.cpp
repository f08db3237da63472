/*
 * Runs one session of the game: Load builds the flags, the location, the pointer, the menu and the
 * bars, then each frame calls Update for input and Draw for the picture. Update polls the mouse
 * once and hands it either to the location and the menu or to the open screen, depending on
 * screenOpen_. A press in the menu row opens a screen, and a finished screen hands back a result
 * that may load or save a slot. Both frame calls store their time in now_, which dates the
 * notices. Until Load has succeeded, Draw shows nothing.
 */
#include "app/Game.h"

#include <filesystem>
#include <utility>

#include "base/Utf8Path.h"
#include "state/PlaceNames.h"
#include "state/StoryFlags.h"
#include "system/Diagnostics.h"
#include "system/OsFiles.h"
#include "system/Screen.h"
#include "ui/Screens.h"

namespace velmora {

Game::Game(RenderDevice* device, Window* window, Platform* platform)
    : device_(device), window_(window), platform_(platform) {}

Game::~Game() = default;

// Without a mouse this returns early and leaves the menu, the notice and the bar null, so Draw
// then draws nothing.
void Game::Load(const char* sceneFile, uint32_t startNode, uint32_t startView) {
  if (device_ == nullptr) return;

  // Made and filled before the location, which receives a plain pointer to them. Both ends of the
  // id range are included.
  flags_ = std::make_unique<GameFlags>();
  for (uint32_t id = story::kFirstFlag; id <= story::kLastFlag; ++id) flags_->Append(id, story::StartValue(id));

  location_ = std::make_unique<Location>(device_, flags_.get(), platform_ ? platform_->Audio() : nullptr);
  location_->SetTurnEdges(screen::kTurnLeft, screen::kTurnRight);
  location_->SetProjection(projection_);
  location_->AdoptPrefetcher(std::move(startPrefetcher_));
  location_->Load(sceneFile, startNode, startView);
  // An unreadable start is reported but does not stop the loading: the pointer, menu and bar are
  // still made.
  if (location_->File() == nullptr || location_->File()->Header() == nullptr) ReportMissingStart(sceneFile);

  input_ = std::make_unique<InputSystem>(platform_);
  mouse_ = input_->CreateMouse(device_);
  if (!mouse_) return;
  // A cursor's id is its row in kCursorFiles, so reordering that table changes which picture an id
  // shows.
  for (uint32_t id = 0; id < kCursorCount; ++id)
    mouse_->AddCursor(kCursorFiles[id].file, kCursorFiles[id].hotspotX, kCursorFiles[id].hotspotY, id);
  mouse_->SetCursor(CursorNeutral);
  mouse_->SetCursorPosition(0, 0);
  mouse_->ShowCursor(true);
  mouse_->Poll();

  menu_ = std::make_unique<MainMenu>(device_);
  notice_ = std::make_unique<Notice>(device_);
  const float top = screen::kBarTopCentred;
  // Coordinates are centred: x from -512 to 512 is 1024 across, and y = -384 is the lower edge of
  // a picture 768 high.
  bottomBar_ = std::make_unique<ScreenQuad>(device_, -512.0f, top, 0.0f, 512.0f, top, 0.0f, -512.0f, -384.0f, 0.0f,
                                            512.0f, -384.0f, 0.0f);
}

void Game::ReportMissingStart(const char* sceneFile) {
  // The error_code forms keep a failing file system call from throwing while the problem is being
  // reported.
  std::error_code ec;
  const std::string folder = Utf8Name(std::filesystem::current_path(ec));
  const bool generated = std::filesystem::exists(".generated", ec);
  std::string text = std::string("Velmora cannot read its start location \"") + sceneFile + "\" in the folder\n" +
                     os::Shown(folder) + "\n";
  if (!generated)
    text += os::OnWindows()
                ? "\nThis folder holds no generated world. Install the game with its installer or unpack its zip,\n"
                  "which bring the world, or make one yourself with: velmora-world.exe <folder>\n"
                : "\nThis folder holds no generated world. Start the game with ./scripts/play.sh, which makes the "
                  "world,\nor make one yourself with: velmora-world <folder>\n";
  TellPlayer(text);
}

void Game::TellPlayer(const std::string& text) {
  Say("%s", text.c_str());
  if (platform_ != nullptr) platform_->ShowError("Velmora", text.c_str());
}

// The author's reload comes first, so the rest of the frame works on the reloaded location. While
// the cursor is hidden, neither the location, the menu nor an open screen gets an update, but a
// finished screen still closes.
void Game::Update(uint32_t now) {
  now_ = now;
  if (author_)
    if (const std::optional<std::string> notice = author_->Update(location_.get(), now)) Notify(*notice);
  if (mouse_ && mouse_->IsCursorShown()) {
    mouse_->Poll();
    mouse_->SetCursorPosition(mouse_->X(), mouse_->Y());
    if (!screenOpen_) {
      if (location_) location_->OnMouse(*mouse_, now);
      if (menu_) menu_->Update(*mouse_, now);
    } else if (screen_) {
      screen_->Update(*mouse_);
    }
    MenuRowTest();
  }
  if (hooks_.rememberProblem)
    if (const std::string why = hooks_.rememberProblem(); !why.empty()) Notify("Settings not remembered: " + why);
  CloseFinishedScreen();
}

// Also runs while a screen is open, so a press on another menu button replaces that screen
// directly.
void Game::MenuRowTest() {
  if (!mouse_ || !mouse_->NewPress() || mouse_->Y() >= screen::kMenuButtonSize) return;
  // The press opens the button the menu shows under the pointer; the zones' shared edges (x = 64, 128,
  // 192, 256 inclusive on both sides) would open a neighbour, or a screen where no button is.
  const MenuButton* button = menu_ ? menu_->ButtonAt(mouse_->X(), mouse_->Y()) : nullptr;
  if (button == nullptr) return;
  // Destroys the old screen before the new one is made; assignment alone would let both exist
  // during CreateScreen.
  screen_.reset();
  screen_ = CreateScreen(button->Opens(), device_, window_, saveFolder_, this);
  if (screen_) screen_->Load();
  // Set even when no screen could be made; CloseFinishedScreen clears it again at the end of the
  // same Update.
  screenOpen_ = true;
}

void Game::CloseFinishedScreen() {
  if (!screen_) {
    screenOpen_ = false;
    return;
  }
  const std::optional<ScreenResult> result = screen_->GetExitLink();
  if (!result) return;
  // Carried out while the screen still exists; `result` is a local value and does not depend on
  // it.
  CarryOut(*result);
  screen_.reset();
  screenOpen_ = false;
}

// Results other than a load or a save do nothing here, and the screen simply closes.
void Game::CarryOut(const ScreenResult& result) {
  const char* slot = result.slotFile.c_str();
  const bool loading = result.action == ScreenResult::Action::LoadSlot;
  if (!loading && result.action != ScreenResult::Action::SaveSlot) return;
  // The empty Status only fills the variable when loading; SaveToSlot runs for saves alone.
  const Status saved = loading ? Status() : SaveToSlot(slot);
  if (loading ? LoadFromSlot(slot) : saved.Ok()) {
    // Read after the load, so the notice names the place just loaded rather than the one left.
    const LocationFile* file = location_ ? location_->File() : nullptr;
    const std::string place = file && file->Header() ? story::NameOfPlace(file->Header()->FileName) : "";
    Notify((loading ? "Loaded: " : "Saved: ") + place);
  } else if (!loading) {
    ReportFailedSlot(slot, &saved);  // a load that fails says why itself
  }
}

void Game::Draw(uint32_t now) {
  now_ = now;
  if (device_ == nullptr || !location_ || !menu_ || !bottomBar_) return;
  // Outlines are requested before the location's Update in the same frame. Author mode takes
  // precedence, so holding H changes nothing there.
  if (author_)
    location_->RequestOutlines(AuthorOverlay::kColour, nullptr);
  else if (RevealShown())
    location_->RequestOutlines(kRevealColour, mouse_.get());
  location_->Update(now);
  if (author_) author_->Draw(*location_, mouse_.get());
  menu_->Draw(now);
  bottomBar_->Draw(now);
  if (screen_) screen_->Draw();
  // Last in the drawing order, after the open screen, so a message such as "Saved: " is not
  // painted over by it.
  if (notice_) notice_->Draw(now);
}

void Game::Notify(std::string_view text) {
  if (notice_) notice_->Show(text, now_);
}

void Game::SetAuthorMode(WorldCheck check) { author_ = std::make_unique<AuthorOverlay>(device_, std::move(check)); }

const std::vector<std::string>& Game::AuthorFindings() const {
  // Gives the returned reference something lasting to point to when author mode is off.
  static const std::vector<std::string> kNone;
  return author_ ? author_->Findings() : kNone;
}

}  // namespace velmora
