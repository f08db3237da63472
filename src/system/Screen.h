#pragma once
// The screen the game composes, the same on every display: the window letterboxes it.
#include <cstdint>

namespace velmora::screen {

inline constexpr uint32_t kWidth = 1024;
inline constexpr uint32_t kHeight = 768;

}  // namespace velmora::screen
