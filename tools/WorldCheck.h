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

}  // namespace velmora
