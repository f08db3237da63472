#pragma once
// The keyboard's and the gamepads' keys as the game hears them: one table each, read by the event pump.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>

#include "system/InputEvent.h"

namespace velmora {

// How a key acts while held.
enum class Hold : uint8_t {
  None,     // only its press is told
  Turn,     // turns while any holder (the keyboard, a pad) holds it; its release is told when the last lets go
  Release,  // its release is told (H's reveal lasts until then)
};

// A key the game hears: what its press says, and how it acts while held.
struct GameKey {
  InputEvent press;
  Hold hold = Hold::None;
};

// What a key press says, with its Shift and Alt; none for a key the game has no use for, or a repeat of one whose
// repeats mean nothing (every key but those that step or type).
std::optional<GameKey> KeyPressed(const SDL_Keysym& key, bool repeat);
// The key let go, for the keys that act while held; none for every other.
std::optional<GameKey> KeyReleased(const SDL_Keysym& key);
// Every key that acts while held, in the table's order: all are let go when the window loses the focus.
std::span<const GameKey> HeldKeys();

// The key a pad's button stands for; none for A (the mouse's button) and the buttons the game leaves alone.
std::optional<GameKey> PadKey(uint8_t button);
// The pad's buttons that act while held: let go when the pad is pulled out.
std::span<const GameKey> PadHeldKeys();

}  // namespace velmora
