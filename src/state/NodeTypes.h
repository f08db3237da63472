#pragma once
// The kinds of node a location file holds, by the number the file stores: one home for the game, the generator,
// the checker and the tests.
#include <cstdint>

namespace velmora {

// The node types of a location file: a full panorama, a fixed (flat) node, and the five puzzles; a higher type
// plays as a fixed node.
enum class NodeType : uint32_t {
  Panorama = 0,
  Fixed = 1,
  Dial = 2,
  Pegs = 3,
  Numbers = 4,
  Counters = 5,
  MemorySquares = 6,
};
inline constexpr uint32_t kLastNodeType = static_cast<uint32_t>(NodeType::MemorySquares);
inline constexpr bool IsPuzzleNode(uint32_t type) {
  return type >= static_cast<uint32_t>(NodeType::Dial) && type <= kLastNodeType;
}

}  // namespace velmora
