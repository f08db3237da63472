#pragma once
// Seeded random play: a replay script of moves, clicks, drags, turns, menu screens, saves and loads in every slot,
// and jumps to every node of a world, for hunting crashes, leaks and hangs.
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct WorldNode {
  std::string file;
  uint32_t node = 0;
};

// Every node of every location file in `dir`, in file then node order.
std::vector<WorldNode> ListWorldNodes(const std::string& dir);

// A script for velmora-replay covering at least `gameMs` of game time; the same seed gives the same script.
// The exit screen is always answered "no", so the run lasts its whole length.
std::string MonkeyScript(uint32_t seed, uint32_t gameMs, const std::vector<WorldNode>& nodes);

}  // namespace velmora
