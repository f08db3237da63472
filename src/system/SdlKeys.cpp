#include "system/SdlKeys.h"

#include <vector>

namespace velmora {
namespace {

using Kind = InputEvent::Kind;

// One row for each key the game hears otherwise than as its character.
struct KeyRow {
  SDL_Keycode sym;
  Kind kind = Kind::KeyDown;
  uint64_t code = 0;
  uint64_t shifted = 0;    // the code with Shift held, where it differs
  bool repeats = false;    // a held key's repeats are heard too
  Hold hold = Hold::None;  // only a key that acts while held tells its release
  bool alt = false;        // with Alt held, the Alt key of its code
};

constexpr KeyRow kKeys[] = {
    {.sym = SDLK_LEFT, .code = VK_LEFT, .hold = Hold::Turn},
    {.sym = SDLK_RIGHT, .code = VK_RIGHT, .hold = Hold::Turn},
    {.sym = SDLK_h, .code = VK_H, .hold = Hold::Release},
    {.sym = SDLK_ESCAPE, .kind = Kind::Character, .code = 27, .repeats = true},
    {.sym = SDLK_F5, .code = VK_F5},
    {.sym = SDLK_F9, .code = VK_F9},
    {.sym = SDLK_F11, .code = VK_F11},
    {.sym = SDLK_F12, .code = VK_F12},
    {.sym = SDLK_APPLICATION, .code = VK_APPS},
    {.sym = SDLK_TAB, .code = VK_TAB, .shifted = VK_TAB | kShiftHeld, .repeats = true},
    {.sym = SDLK_RETURN, .code = VK_RETURN, .alt = true},
    {.sym = SDLK_KP_ENTER, .code = VK_RETURN, .alt = true},
    {.sym = SDLK_SPACE, .code = VK_SPACE},
    {.sym = SDLK_BACKSPACE, .code = VK_BACK},
    {.sym = SDLK_KP_PLUS, .code = VK_ADD, .repeats = true},
    {.sym = SDLK_KP_MINUS, .code = VK_SUBTRACT, .repeats = true},
    // + on keyboards where it is shifted =
    {.sym = SDLK_EQUALS, .kind = Kind::Character, .code = '=', .shifted = '+', .repeats = true},
};

// The pad's buttons become the keys that do the same: the shoulders turn as the arrows, Y holds the reveal as H,
// Start is the menu key, B steps back as Backspace.
struct PadRow {
  uint8_t button;
  uint64_t key;
};

constexpr PadRow kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, VK_LEFT},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, VK_RIGHT},
    {SDL_CONTROLLER_BUTTON_Y, VK_H},
    {SDL_CONTROLLER_BUTTON_START, VK_APPS},
    {SDL_CONTROLLER_BUTTON_B, VK_BACK},
};

const KeyRow* FindKey(SDL_Keycode sym) {
  for (const KeyRow& row : kKeys)
    if (row.sym == sym) return &row;
  return nullptr;
}

// A pad's key holds as the keyboard's key of the same code does.
Hold HoldOf(uint64_t key) {
  for (const KeyRow& row : kKeys)
    if (row.kind == Kind::KeyDown && row.code == key) return row.hold;
  return Hold::None;
}

GameKey PadGameKey(const PadRow& row) { return {{Kind::KeyDown, row.key}, HoldOf(row.key)}; }

}  // namespace

std::optional<GameKey> KeyPressed(const SDL_Keysym& key, bool repeat) {
  const KeyRow* row = FindKey(key.sym);
  if (row == nullptr) {
    if (key.sym > 0 && key.sym < 128) return GameKey{{Kind::Character, static_cast<uint64_t>(key.sym)}};
    return std::nullopt;
  }
  if (repeat && !row->repeats) return std::nullopt;
  const bool shift = (key.mod & KMOD_SHIFT) != 0, alt = (key.mod & KMOD_ALT) != 0;
  const Kind kind = alt && row->alt ? Kind::AltKeyDown : row->kind;
  return GameKey{{kind, shift && row->shifted != 0 ? row->shifted : row->code}, row->hold};
}

std::optional<GameKey> KeyReleased(const SDL_Keysym& key) {
  const KeyRow* row = FindKey(key.sym);
  if (row == nullptr || row->hold == Hold::None) return std::nullopt;
  return GameKey{{row->kind, row->code}, row->hold};
}

std::span<const GameKey> HeldKeys() {
  static const std::vector<GameKey> held = [] {
    std::vector<GameKey> keys;
    for (const KeyRow& row : kKeys)
      if (row.hold != Hold::None) keys.push_back({{row.kind, row.code}, row.hold});
    return keys;
  }();
  return held;
}

std::optional<GameKey> PadKey(uint8_t button) {
  for (const PadRow& row : kPadButtons)
    if (row.button == button) return PadGameKey(row);
  return std::nullopt;
}

std::span<const GameKey> PadHeldKeys() {
  static const std::vector<GameKey> held = [] {
    std::vector<GameKey> keys;
    for (const PadRow& row : kPadButtons)
      if (HoldOf(row.key) != Hold::None) keys.push_back(PadGameKey(row));
    return keys;
  }();
  return held;
}

}  // namespace velmora
