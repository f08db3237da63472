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

enum class ScreenKind { About, Exit, Load, Save, Options };

// What the options screen shows and changes; every change is applied at once by whoever holds them.
struct OptionValues {
  bool fullscreen = false;
  bool perspective = false;
  int volume = 100;        // percent, 0 to 100
  int pointerSpeed = 100;  // percent of the system's own, kPointerSpeedMin to kPointerSpeedMax
  bool reveal = true;      // holding H outlines what can be clicked
  bool operator==(const OptionValues&) const = default;
};
inline constexpr int kPointerSpeedMin = 25, kPointerSpeedMax = 300, kPointerSpeedStep = 25;
inline constexpr int kVolumeStep = 10;  // percent per press of - or +, or of a step on the options screen

class OptionsTarget {
 public:
  virtual ~OptionsTarget() = default;
  virtual OptionValues Options() const = 0;
  virtual void ApplyOptions(const OptionValues& values) = 0;
};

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
// `options` is what the options screen changes (no options screen without it).
std::unique_ptr<Screen> CreateScreen(ScreenKind kind, RenderDevice* device, Window* window,
                                     const std::string& saveFolder = "", OptionsTarget* options = nullptr);

}  // namespace velmora
