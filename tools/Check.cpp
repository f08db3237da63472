// velmora-check DIR: reads every location file of a world folder and names what the game would stumble over.
#include <cstdio>

#include "WorldCheck.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-check DIR\n");
    return 2;
  }
  const velmora::CheckReport r = velmora::CheckWorld(argv[1]);
  for (const std::string& f : r.findings) std::printf("%s\n", f.c_str());
  if (!r.findings.empty()) {
    std::printf("velmora-check: %zu finding%s in %s\n", r.findings.size(), r.findings.size() == 1 ? "" : "s", argv[1]);
    return 1;
  }
  std::printf("velmora-check: no findings in %s (%d location files, %d nodes)\n", argv[1], r.locationFiles, r.nodes);
  return 0;
}
