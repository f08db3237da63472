#pragma once
// Saved games: where the player stands and every flag, as a small .X text file.
#include <cstdint>

#include "state/GameFlags.h"
#include "platform/Types.h"

namespace velmora {

// What reading a save moves: the Location's Load.
class SavedPlaceTarget {
 public:
  virtual ~SavedPlaceTarget() = default;
  virtual HRESULT Load(const char* fileName, uint32_t nodeId, uint32_t viewPosition) = 0;
};

// True when the whole file was written; a failed save leaves the old slot untouched.
bool WriteSaveGame(const char* fileName, const char* sceneName, uint32_t cameraId, uint32_t lookAtPos,
                   const GameFlags& flags);
// Restores the flags, then moves the location to the saved place. False, with nothing changed, when the file is
// missing, unreadable or holds no saved place.
bool ReadSaveGame(const char* fileName, GameFlags& flags, SavedPlaceTarget& location);

}  // namespace velmora
