#pragma once
// The screens the menu row opens, and what a finished one asks the game to do.
#include <memory>
#include <optional>
#include <string>

#include "system/Messages.h"
#include "system/Types.h"

namespace velmora {

class MouseDevice;
class RenderDevice;

enum class ScreenKind { About, Exit, Load, Save };

struct ScreenResult {
  enum class Action { Close, LoadSlot, SaveSlot };
  Action action = Action::Close;
  std::string slotFile;  // the chosen slot's file, for LoadSlot and SaveSlot
  bool operator==(const ScreenResult&) const = default;
};

// Driven like a puzzle (start, per-frame draw, mouse), but finishes with a result instead of an exit.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual void Load() = 0;
  virtual void Draw() = 0;
  virtual void Update(MouseDevice& mouse) = 0;
  // None while open; once finished, its result, handed over once.
  virtual std::optional<ScreenResult> GetExitLink() = 0;
  bool OwnsCursor() const { return false; }
};

// Null when the screen cannot be made.
// `saveFolder` holds the save slots (empty: the working folder).
std::unique_ptr<Screen> CreateScreen(ScreenKind kind, RenderDevice* device, Window* window,
                                     const std::string& saveFolder = "");

}  // namespace velmora
