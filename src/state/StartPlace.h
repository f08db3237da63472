#pragma once
// Where a new game begins: the one home of the start place for the game, the checker, the tools and the tests.
#include <cstdint>

namespace velmora {

inline constexpr const char* kStartFile = "AncientRoom.X";
inline constexpr uint32_t kStartNode = 7;
inline constexpr uint32_t kStartView = 512;

}  // namespace velmora
