#pragma once
// The cursors' ids: one home for the mouse, the game, the boards, the interface's cursor files and the generator
// that draws them.
#include <cstdint>

namespace velmora {

enum CursorIdValue : int32_t {
  CursorNeutral = 0,
  CursorLeft = 1,
  CursorRight = 2,
  CursorForward = 3,
  CursorPeg = 4,
  CursorBackwards = 5,
};
inline constexpr uint32_t kCursorCount = 6;

}  // namespace velmora
