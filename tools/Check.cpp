// velmora-check DIR: reads every location file of a world folder and names what the game would stumble over.
#include <cstdio>
#include <string>
#include <vector>

#include "check/WorldCheck.h"
#include "system/OsFiles.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = velmora::os::Arguments(argc, argv);  // UTF-8, as the game takes them
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: velmora-check DIR\n");
    return 2;
  }
  const velmora::CheckReport r = velmora::CheckWorld(args[1]);
  for (const std::string& f : r.findings) std::printf("%s\n", f.c_str());
  if (!r.findings.empty()) {
    std::printf("velmora-check: %zu finding%s in %s\n", r.findings.size(), r.findings.size() == 1 ? "" : "s",
                args[1].c_str());
    return 1;
  }
  std::printf("velmora-check: no findings in %s (%d location files, %d nodes)\n", args[1].c_str(), r.locationFiles,
              r.nodes);
  return 0;
}
