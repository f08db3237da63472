#pragma once
// The world of Velmora: three places, every node's picture, every location file.
#include <string>

namespace world {

struct WorldOptions {
  int threads = 2;
  bool quick = false;  // draft pictures, for tests: the same files, nodes and hotspots, rendered faster
};

bool GenerateWorld(const std::string& dir, const WorldOptions& options);

}  // namespace world
