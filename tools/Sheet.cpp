// velmora-sheet WORLD_DIR OUT.png: one picture of every node's picture of a world, labelled, to look it over.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "media/Picture.h"
#include "system/OsFiles.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = velmora::os::Arguments(argc, argv);  // UTF-8, as the game takes them
  // The program's own name is args[0], so two arguments make a size of 3.
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: velmora-sheet WORLD_DIR OUT.png\n");
    return 2;
  }
  const velmora::ContactSheet sheet = velmora::MakeContactSheet(args[1]);
  // Problems do not stop the run: the tiles that could be made are still saved.
  for (const std::string& p : sheet.problems) std::fprintf(stderr, "velmora-sheet: %s\n", p.c_str());
  if (sheet.tiles.empty()) {
    std::fprintf(stderr, "velmora-sheet: no node's picture to show in %s\n", args[1].c_str());
    return 1;
  }
  const velmora::PixelBuffer& px = sheet.pixels;
  if (!velmora::SavePng(args[2].c_str(), px.Data(), px.Width(), px.Height(), px.Pitch())) {
    std::fprintf(stderr, "velmora-sheet: cannot write %s: %s\n", args[2].c_str(), std::strerror(errno));
    return 1;
  }
  size_t nodes = 0;
  // A tile lists the nodes it stands for, so the node total can be larger than the number of
  // pictures.
  for (const velmora::SheetTile& t : sheet.tiles) nodes += t.nodes.size();
  std::printf("velmora-sheet: %zu pictures of %zu nodes into %s (%u x %u)\n", sheet.tiles.size(), nodes,
              args[2].c_str(), px.Width(), px.Height());
  // The exit code is 1 when there were problems, even though the sheet was written; 2 is kept for
  // wrong usage.
  return sheet.problems.empty() ? 0 : 1;
}
