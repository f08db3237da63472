#pragma once
// The screen the game composes: the one home of these numbers for every layer, the world generator, the checker
// and the tests. The window letterboxes the screen on any display.
#include <bit>
#include <cstdint>

namespace velmora {

namespace screen {

inline constexpr uint32_t kWidth = 1024;
inline constexpr uint32_t kHeight = 768;

// The panorama's view: screen rows 50 to 749, showing a full panorama's picture rows from 70 down.
inline constexpr int32_t kViewTop = 50;
inline constexpr int32_t kViewHeight = 700;
inline constexpr int32_t kViewBottom = kViewTop + kViewHeight;
inline constexpr int32_t kPictureTop = 70;
inline constexpr int32_t kScreenToPicture = kPictureTop - kViewTop;

// Resting the pointer left of this column or right of that one turns the view.
inline constexpr uint32_t kTurnLeft = 100;
inline constexpr uint32_t kTurnRight = 896;

// The menu row: buttons 64 pixels square along the top; the pointer opens the row above row 50.
inline constexpr int32_t kMenuButtonSize = 64;
inline constexpr int32_t kMenuBandBottom = 50;

// The bottom bar hides screen rows 718 and below.
inline constexpr int32_t kBarTop = 718;

// The same edges in the renderer's centred coordinates (y up, the screen's middle at 0), bit for bit as the
// quads have always been placed.
inline constexpr float kBarTopCentred = -333.913055f;
inline constexpr float kMenuBandBottomCentred = 307.2f;
static_assert(std::bit_cast<uint32_t>(kBarTopCentred) == 0xC3A6F4DFu);
static_assert(std::bit_cast<uint32_t>(kMenuBandBottomCentred) == 0x4399999Au);

}  // namespace screen

}  // namespace velmora
