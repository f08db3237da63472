#pragma once
// Saved games: where the player stands and every flag, as a small .X text file. This module only reads and
// writes the value; the game applies it.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Status.h"
#include "state/GameFlags.h"

namespace velmora {

struct SavedPlace {
  std::string scene;  // the location file
  uint32_t camera = 0, look = 0;
  std::vector<std::pair<uint32_t, uint32_t>> flags;  // (id, value) in file order; restored before the move
  bool operator==(const SavedPlace&) const = default;
};

// The place where the player stands now, with every flag.
SavedPlace PlaceToSave(std::string scene, uint32_t camera, uint32_t look, const GameFlags& flags);
// Sets each saved flag (the first flag of that id, or a new one at the end), in linear time.
void RestoreFlags(const SavedPlace& place, GameFlags& flags);

// What a save may hold: a game writes one place with its few flags, so a file far beyond that is no save of ours,
// and reading it would cost seconds and memory on every load and every look at the slots.
inline constexpr size_t kMaxSaveBytes = size_t{1} << 20;
inline constexpr uint32_t kMaxSavedPlaces = 16;
inline constexpr uint32_t kMaxSavedFlags = 4096;   // in the whole file
inline constexpr size_t kMaxSavedNameBytes = 255;  // a location file's name

// Whether the whole file was written, and why not; a failed save leaves the old slot untouched.
Status WriteSaveGame(const char* fileName, const SavedPlace& place);
// Every saved place of the file, in file order (a save the game writes holds one). None when the file is missing,
// unreadable or holds no usable place; a place outside the data folder is refused and named.
std::optional<std::vector<SavedPlace>> ReadSaveGame(const char* fileName);

// What a slot holds, for the player choosing one: the place of its save and when it was written (the file's time,
// so saves of every version tell it). None for a missing or unreadable save.
struct SaveSummary {
  std::string scene;
  std::time_t saved = 0;
};
std::optional<SaveSummary> SummariseSave(const char* fileName);

}  // namespace velmora
