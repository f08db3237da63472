#pragma once
// What the player did, in the game's own words. The SDL pump says each event once, the journal writes and reads
// them, and the window's messages carry them to the game's rules.
#include <cstdint>
#include <optional>

#include "system/Messages.h"

namespace velmora {

struct InputEvent {
  enum class Kind : uint8_t {
    Quit,        // the window was closed
    Redraw,      // the window's pixels were lost or rescaled
    Character,   // a character typed: 27 is Escape
    KeyDown,     // a key without a character (VK_F5 and the like; kShiftHeld added for Shift)
    KeyUp,       // a key that acts while held let go
    AltKeyDown,  // a key pressed with Alt held (Alt+Enter)
  };
  Kind kind = Kind::Character;
  uint64_t code = 0;
  bool operator==(const InputEvent&) const = default;
};

// The message that carries an event to the window, and the event a message carries (none for the game's own
// messages, such as WM_QUIT).
MSG ToMessage(const InputEvent& event, Window* window);
std::optional<InputEvent> FromMessage(const MSG& message);
void Post(Window& target, const InputEvent& event);

}  // namespace velmora
