// Saving into a slot and loading from one: whole or not at all, and the player told when it fails.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "app/Game.h"
#include "base/Utf8Path.h"
#include "save/SaveGame.h"
#include "system/Diagnostics.h"
#include "system/OsFiles.h"
#include "ui/SaveLoadScreen.h"

namespace velmora {

Status Game::SaveToSlot(const char* slotFile) {
  LocationFile* file = location_ ? location_->File() : nullptr;
  PanoramaView* view = location_ ? location_->View() : nullptr;
  if (!flags_ || file == nullptr || file->CurrentNode() == nullptr || view == nullptr || file->Header() == nullptr)
    return Status::Missing("there is no place to save");
  const float position = view->Position();
  const uint32_t look = position >= 0.0f && position < 4294967296.0f ? static_cast<uint32_t>(std::trunc(position)) : 0;
  std::error_code ec;
  if (!saveFolder_.empty()) std::filesystem::create_directories(Utf8Path(saveFolder_), ec);
  Status saved =
      WriteSaveGame(SlotPath(saveFolder_, slotFile).c_str(),
                    PlaceToSave(file->Header()->FileName, file->CurrentNode()->Record()->NodeID, look, *flags_));
  // The folder's own failure says more than the write's that follows from it.
  return saved || !ec ? saved : Status::Failed(ec.message());
}

bool Game::LoadFromSlot(const char* slotFile) {
  if (!location_ || !flags_) return false;
  const std::optional<std::vector<SavedPlace>> saved = ReadSaveGame(SlotPath(saveFolder_, slotFile).c_str());
  if (!saved) {
    ReportFailedSlot(slotFile, nullptr);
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

void Game::ReportFailedSlot(const char* slotFile, const Status* saving) {
  // Saves are written whole or not at all and a save is read whole or not at all, so nothing changed; the player
  // must still know.
  std::error_code ec;
  const std::string folder = Utf8Name(saveFolder_.empty() ? std::filesystem::current_path(ec)
                                                          : std::filesystem::absolute(Utf8Path(saveFolder_), ec));
  const std::string why = saving != nullptr ? saving->Why() : "";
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

}  // namespace velmora
