#include "app/Game.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "save/SaveGame.h"
#include "state/PlaceNames.h"
#include "state/StoryFlags.h"
#include "system/Diagnostics.h"
#include "system/OsFiles.h"
#include "system/Screen.h"
#include "ui/SaveLoadScreen.h"
#include "ui/Screens.h"
#include "xformat/Utf8Path.h"

namespace velmora {

Game::Game(RenderDevice* device, Window* window, Platform* instance)
    : device_(device), window_(window), instance_(instance) {}

Game::~Game() = default;

void Game::Load(const char* sceneFile, uint32_t startNode, uint32_t startView) {
  if (device_ == nullptr) return;

  flags_ = std::make_unique<GameFlags>();
  for (uint32_t id = story::kFirstFlag; id <= story::kLastFlag; ++id) flags_->Append(id, story::StartValue(id));

  location_ = std::make_unique<Location>(device_, flags_.get(), instance_ ? instance_->Audio() : nullptr);
  location_->SetTurnEdges(screen::kTurnLeft, screen::kTurnRight);
  location_->SetProjection(projection_);
  location_->AdoptPrefetcher(std::move(startPrefetcher_));
  location_->Load(sceneFile, startNode, startView);
  if (location_->File() == nullptr || location_->File()->Header() == nullptr) ReportMissingStart(sceneFile);

  input_ = std::make_unique<InputSystem>(instance_, window_);
  mouse_ = input_->CreateMouse(device_, true);
  if (!mouse_) return;
  for (uint32_t id = 0; id < 6; ++id)
    mouse_->AddCursor(kCursorFiles[id].file, kCursorFiles[id].hotspotX, kCursorFiles[id].hotspotY, id);
  mouse_->SetCursor(CursorNeutral);
  mouse_->SetCursorPosition(0, 0);
  mouse_->ShowCursor(true);
  mouse_->Poll();

  menu_ = std::make_unique<MainMenu>(device_);
  notice_ = std::make_unique<Notice>(device_);
  const float top = screen::kBarTopCentred;
  bottomBar_ = std::make_unique<ScreenQuad>(device_, -512.0f, top, 0.0f, 512.0f, top, 0.0f, -512.0f, -384.0f, 0.0f,
                                            512.0f, -384.0f, 0.0f);
}

void Game::ReportMissingStart(const char* sceneFile) {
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
  if (instance_ != nullptr) instance_->ShowError("Velmora", text.c_str());
}

void Game::ReportFailedSlot(const char* slotFile, bool saving) {
  // Saves are written whole or not at all and a save is read whole or not at all, so nothing changed; the player
  // must still know.
  std::error_code ec;
  const std::string folder = Utf8Name(saveFolder_.empty() ? std::filesystem::current_path(ec)
                                                          : std::filesystem::absolute(Utf8Path(saveFolder_), ec));
  const std::string why = std::exchange(saveProblem_, std::string());
  const std::string text = saving
                               ? std::string("Velmora could not save the game into \"") + slotFile +
                                     "\" in the folder\n" + os::Shown(folder) + (why.empty() ? "" : "\n(" + why + ")") +
                                     "\nThe slot keeps what it held before.\n"
                               : std::string("Velmora could not read the saved game \"") + slotFile +
                                     "\" in the folder\n" + os::Shown(folder) + "\nThe game goes on where it was.\n";
  TellPlayer(text);
  // Also in the bar, for a game started without message boxes.
  if (saving) Notify(why.empty() ? std::string("Not saved") : "Not saved: " + why);
}

void Game::Update(uint32_t now) {
  now_ = now;
  if (reloadWanted_ && (!lastReload_ || now - *lastReload_ >= kReloadGap)) {
    reloadWanted_ = false;
    lastReload_ = now;
    ReloadLocation();
  }
  if (hooks_.rememberProblem)
    if (const std::string why = hooks_.rememberProblem(); !why.empty()) Notify("Settings not remembered: " + why);
  if (!mouse_ || !mouse_->IsCursorShown()) return;
  mouse_->Poll();
  mouse_->SetCursorPosition(mouse_->X(), mouse_->Y());
  if (screenOpen_ == 0) {
    if (location_) location_->OnMouse(*mouse_, now);
    if (menu_) menu_->Update(*mouse_, now);
  } else if (screen_) {
    screen_->Update(*mouse_);
  }
  MenuRowTest();
}

void Game::MenuRowTest() {
  if (!mouse_ || !mouse_->NewPress() || mouse_->Y() >= screen::kMenuButtonSize) return;
  // The press opens the button the menu shows under the pointer; the zones' shared edges (x = 64, 128,
  // 192, 256 inclusive on both sides) would open a neighbour, or a screen where no button is.
  const MenuButton* button = menu_ ? menu_->ButtonAt(mouse_->X(), mouse_->Y()) : nullptr;
  if (button == nullptr) return;
  screen_.reset();
  screen_ = CreateScreen(button->Opens(), device_, window_, saveFolder_, this);
  if (screen_) screen_->Load();
  screenOpen_ = 1;
}

void Game::Draw(uint32_t now) {
  now_ = now;
  if (device_ == nullptr || !location_ || !menu_ || !bottomBar_) return;
  if (author_)
    location_->RequestOutlines(kAuthorColour, nullptr);
  else if (RevealShown())
    location_->RequestOutlines(kRevealColour, mouse_.get());
  location_->Update(now);
  if (author_) DrawAuthorOverlay();
  menu_->Draw(now);
  bottomBar_->Draw(now);
  if (screen_) {
    if (const std::optional<ScreenResult> result = screen_->GetExitLink()) {
      const char* slot = result->slotFile.c_str();
      const bool loading = result->action == ScreenResult::Action::LoadSlot;
      if (loading || result->action == ScreenResult::Action::SaveSlot) {
        if (loading ? LoadFromSlot(slot) : SaveToSlot(slot)) {
          const LocationFile* file = location_->File();
          const std::string place = file && file->Header() ? story::NameOfPlace(file->Header()->FileName) : "";
          Notify((loading ? "Loaded: " : "Saved: ") + place);
        } else if (!loading) {
          ReportFailedSlot(slot, true);  // a load that fails says why itself
        }
      }
      screen_.reset();
      screenOpen_ = 0;
    } else {
      screen_->Draw();
    }
  } else {
    screenOpen_ = 0;
  }
  if (notice_) notice_->Draw(now);
}

void Game::Notify(std::string_view text) {
  if (notice_) notice_->Show(text, now_);
}

void Game::OnKey(uint64_t virtualKey) {
  if (virtualKey == VK_F5) {
    SetProjection(projection_ == Projection::Flat ? Projection::Perspective : Projection::Flat);
    if (projectionSwitched_) projectionSwitched_(projection_);
    Notify(projection_ == Projection::Perspective ? "Perspective view" : "Flat view");
    return;
  }
  if (virtualKey == VK_H) {
    revealHeld_ = true;
    return;
  }
  if (virtualKey == VK_F9 && author_) {
    reloadWanted_ = true;  // read at the next frame, once however many presses came
    return;
  }
  if (!mouse_) return;
  if (virtualKey == VK_APPS) {
    mouse_->Warp(screen::kMenuButtonSize / 2, screen::kMenuButtonSize / 2);  // onto the first button: the row shows
    return;
  }
  if (virtualKey == VK_RETURN || virtualKey == VK_SPACE) {
    mouse_->Click();  // wherever the pointer is: a hotspot, a piece, the menu row or a screen's button
    return;
  }
  if (screenOpen_ != 0 || !location_) return;  // the rest acts on the view, which an open screen covers
  switch (virtualKey) {
    case VK_LEFT:
      leftHeld_ = true;
      location_->HoldTurn(-1);
      break;
    case VK_RIGHT:
      rightHeld_ = true;
      location_->HoldTurn(+1);
      break;
    case VK_TAB: StepPointer(false); break;
    case VK_TAB | kShiftHeld: StepPointer(true); break;
    case VK_BACK: TakeWayBack(); break;
    default: break;
  }
}

void Game::OnKeyUp(uint64_t virtualKey) {
  if (virtualKey == VK_H) revealHeld_ = false;
  // The arrow still held, if any, turns on: the last one pressed wins only while both are held.
  if (virtualKey == VK_LEFT) leftHeld_ = false;
  if (virtualKey == VK_RIGHT) rightHeld_ = false;
  if (location_ && (virtualKey == VK_LEFT || virtualKey == VK_RIGHT))
    location_->HoldTurn(leftHeld_ ? -1 : rightHeld_ ? +1 : 0);
}

void Game::StepPointer(bool backwards) {
  const std::vector<Location::KeyTarget> targets = location_->KeyTargets();
  if (targets.empty()) return;
  const int n = static_cast<int>(targets.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (targets[i].x == mouse_->X() && targets[i].y == mouse_->Y()) at = i;
  const int next = at < 0 ? (backwards ? n - 1 : 0) : (at + (backwards ? n - 1 : 1)) % n;
  mouse_->Warp(targets[next].x, targets[next].y);
}

void Game::TakeWayBack() {
  for (const Location::KeyTarget& t : location_->KeyTargets())
    if (t.cursor == CursorBackwards) {
      mouse_->Warp(t.x, t.y);
      mouse_->Click();
      return;
    }
}

void Game::SetAuthorMode(WorldCheck check) {
  author_ = true;
  check_ = std::move(check);
  if (device_ != nullptr && !authorFont_) authorFont_ = std::make_unique<Font>(device_);
}

void Game::ReloadLocation() {
  if (!location_) return;
  const LocationFile* file = location_->File();
  if (file != nullptr && file->Header() != nullptr && file->CurrentNode() != nullptr && location_->View()) {
    const float position = location_->View()->Position();
    reloadPlace_ = {location_->FileName(), file->CurrentNode()->Record()->NodeID,
                    position >= 0.0f ? static_cast<uint32_t>(position) : 0};
  }
  if (reloadPlace_.file.empty()) return;
  const std::string name = reloadPlace_.file;
  location_->Load(name.c_str(), reloadPlace_.node, reloadPlace_.view);
  labelledNode_ = nullptr;
  findings_.clear();
  // Read half way through an edit, the file says why here; F9 tries again once it is mended.
  const LocationFile* read = location_->File();
  const bool unreadable = read == nullptr || read->Header() == nullptr;
  if (unreadable)
    findings_.push_back(name + ": cannot be read (" +
                        (read != nullptr && !read->ReadError().empty() ? read->ReadError() : "missing or unreadable") +
                        "); F9 reads it again");
  if (check_)
    for (const std::string& f : check_())
      if (f.compare(0, name.size() + 1, name + ":") == 0) findings_.push_back(f);
  const size_t n = findings_.size();
  Notify(unreadable
             ? name + " cannot be read: mend it and press F9"
             : "Reloaded " + name + ": " +
                   (n == 0 ? std::string("no findings") : std::to_string(n) + (n == 1 ? " finding" : " findings")));
}

void Game::DrawAuthorOverlay() {
  const LocationFile* file = location_->File();
  const PanoramaView* view = location_->View();
  if (file == nullptr || file->Header() == nullptr || file->CurrentNode() == nullptr || view == nullptr) {
    DrawAuthorFindings();  // why the file did not read, if F9 read it
    return;
  }
  const NodeEntry* node = file->CurrentNode();
  if (labelledNode_ != node) {  // made once per node, not per frame
    labelledNode_ = node;
    labels_.clear();
    for (const auto& h : node->Hotspots()) {
      const HotspotRecord& r = *h->Record();
      auto target = [](const std::string& f, uint32_t n, uint32_t v) {
        return (f.empty() ? "node " + std::to_string(n) : f + ":" + std::to_string(n)) + " @" + std::to_string(v);
      };
      std::string label = "-> " + target(r.PassFile, r.PassNode, r.PassView);
      if (!h->Rules().empty()) label += " / else " + target(r.FailFile, r.FailNode, r.FailView);
      labels_.push_back(std::move(label));
    }
    labelLines_.resize(labels_.size());
  }
  const std::vector<Location::Outlined>& outlined = location_->LastOutlined();
  if (!authorFont_) return;
  for (const Location::Outlined& o : outlined)
    if (o.index >= 0 && static_cast<size_t>(o.index) < labels_.size()) {
      const std::string& l = labels_[static_cast<size_t>(o.index)];
      AuthorText(labelLines_[static_cast<size_t>(o.index)], l,
                 std::max(0, std::min(o.x - Font::Width(l) / 2, static_cast<int32_t>(screen::kWidth) - Font::Width(l))),
                 o.y - glyphs::kCellHeight / 2, kAuthorColour & 0xFFFFFF);
    }
  char line[160];
  int32_t px = -1, py = -1;
  if (mouse_ && mouse_->Y() >= screen::kViewTop && mouse_->Y() < screen::kViewBottom)
    view->ScreenToImage(mouse_->X(), mouse_->Y(), px, py);
  const int n = std::snprintf(line, sizeof line, "%s  node %u  view %d  picture %d,%d", location_->FileName().c_str(),
                              node->Record()->NodeID, static_cast<int>(view->Position()), px, py);
  AuthorText(infoLine_,
             std::string_view(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))), 8,
             kAuthorLineTop, 0xFFFFFF);
  DrawAuthorFindings();
}

void Game::AuthorText(AuthorLine& line, std::string_view t, int32_t x, int32_t y, uint32_t ink) {
  line.shadow.Set(*authorFont_, t, 255, 0x000000);  // a shadow, for any picture behind
  line.ink.Set(*authorFont_, t, 255, ink);
  line.shadow.Draw(*device_, x + 1, y + 1);
  line.ink.Draw(*device_, x, y);
}

void Game::DrawAuthorFindings() {
  if (!authorFont_) return;
  // The findings from the last F9, above the bar: as many as fit in a third of the view.
  constexpr size_t kShown = 10;
  const size_t shown = std::min(findings_.size(), kShown);
  if (findingLines_.size() < kShown) findingLines_.resize(kShown);
  for (size_t i = 0; i < shown; ++i) {
    const std::string& f = findings_[i];
    const int32_t y = screen::kBarTop - static_cast<int32_t>((shown - i) * (glyphs::kCellHeight + 2)) - 4;
    AuthorText(findingLines_[i],
               std::string_view(f).substr(0, static_cast<size_t>(screen::kWidth) / glyphs::kCellWidth - 1), 8, y,
               0xFFB080);
  }
}

OptionValues Game::Options() const {
  OptionValues v;
  v.fullscreen = hooks_.fullscreen && hooks_.fullscreen();
  v.perspective = projection_ == Projection::Perspective;
  const AudioBackend* audio = instance_ ? instance_->Audio() : nullptr;
  v.volume = audio ? audio->Volume() : 100;
  v.pointerSpeed = pointerSpeed_;
  v.reveal = revealAllowed_;
  return v;
}

void Game::ApplyOptions(const OptionValues& v) {
  const OptionValues was = Options();
  auto remember = [this](const char* key, const std::string& value) {
    if (hooks_.remember) hooks_.remember(key, value);
  };
  if (v.fullscreen != was.fullscreen && hooks_.toggleFullscreen) hooks_.toggleFullscreen();
  if (v.perspective != was.perspective) {
    SetProjection(v.perspective ? Projection::Perspective : Projection::Flat);
    if (projectionSwitched_) projectionSwitched_(projection_);
  }
  if (AudioBackend* audio = instance_ ? instance_->Audio() : nullptr; audio && v.volume != was.volume) {
    audio->SetVolume(v.volume);
    remember("volume", std::to_string(audio->Volume()));
  }
  if (v.pointerSpeed != was.pointerSpeed) {
    SetPointerSpeed(v.pointerSpeed);
    remember("pointer", std::to_string(pointerSpeed_));
  }
  if (v.reveal != was.reveal) {
    revealAllowed_ = v.reveal;
    remember("reveal", revealAllowed_ ? "on" : "off");
  }
}

void Game::SetPointerSpeed(int percent) {
  pointerSpeed_ = std::clamp(percent, kPointerSpeedMin, kPointerSpeedMax);
  if (MouseSource* source = instance_ ? instance_->Mouse() : nullptr) source->SetSpeed(pointerSpeed_);
}

void Game::SetProjection(Projection projection) {
  projection_ = projection;
  if (location_) location_->SetProjection(projection);
}

bool Game::SaveToSlot(const char* slotFile) {
  if (!location_ || !flags_) return false;
  LocationFile* file = location_->File();
  PanoramaView* view = location_->View();
  if (file == nullptr || file->CurrentNode() == nullptr || view == nullptr || file->Header() == nullptr) return false;
  const float position = view->Position();
  const uint32_t look = position >= 0.0f && position < 4294967296.0f ? static_cast<uint32_t>(std::trunc(position)) : 0;
  std::error_code ec;
  if (!saveFolder_.empty()) std::filesystem::create_directories(Utf8Path(saveFolder_), ec);
  errno = 0;
  if (WriteSaveGame(SlotPath(saveFolder_, slotFile).c_str(),
                    PlaceToSave(file->Header()->FileName, file->CurrentNode()->Record()->NodeID, look, *flags_)))
    return true;
  // The folder's own failure says more than the write's that follows from it.
  saveProblem_ = ec ? ec.message() : errno != 0 ? std::strerror(errno) : "";
  return false;
}

bool Game::LoadFromSlot(const char* slotFile) {
  if (!location_ || !flags_) return false;
  const std::optional<std::vector<SavedPlace>> saved = ReadSaveGame(SlotPath(saveFolder_, slotFile).c_str());
  if (!saved) {
    ReportFailedSlot(slotFile, false);
    return false;
  }
  // Every place must be one of this world before anything is applied: a save of another world (or of an older
  // one) would leave the player nowhere, with no view to save from.
  for (const SavedPlace& place : *saved) {
    LocationFile probe;
    probe.Load(place.scene.c_str());
    if (probe.Header() == nullptr || probe.FindNode(place.camera) == nullptr) {
      Say("the saved game \"%s\" names %s node %u, which this world does not hold; the game goes on where it was\n",
          slotFile, place.scene.c_str(), place.camera);
      Notify("That save belongs to another world");
      return false;
    }
  }
  for (const SavedPlace& place : *saved) {  // each place's flags, then the move to it
    RestoreFlags(place, *flags_);
    location_->Load(place.scene.c_str(), place.camera, place.look);
  }
  return true;
}

}  // namespace velmora
