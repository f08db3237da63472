#pragma once
// Checks a world folder the way the game will read it, for content authors.
#include <string>
#include <vector>

namespace velmora {

struct CheckReport {
  std::vector<std::string> findings;  // "File.X: node 3: what is wrong"
  int locationFiles = 0;
  int nodes = 0;
};

CheckReport CheckWorld(const std::string& dir);

namespace layout {
struct Board;
}
// Where a board's painted pieces and its puzzle's clicks disagree: a painted pixel that a click reaches as another
// piece, or as none.
std::vector<std::string> BoardProblems(const layout::Board& board);

}  // namespace velmora
