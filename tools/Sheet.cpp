// velmora-sheet WORLD_DIR OUT.png: one picture of every node's picture of a world, labelled, to look it over.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ContactSheet.h"
#include "media/Picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmora-sheet WORLD_DIR OUT.png\n");
    return 2;
  }
  const velmora::ContactSheet sheet = velmora::MakeContactSheet(argv[1]);
  for (const std::string& p : sheet.problems) std::fprintf(stderr, "velmora-sheet: %s\n", p.c_str());
  if (sheet.tiles.empty()) {
    std::fprintf(stderr, "velmora-sheet: no node's picture to show in %s\n", argv[1]);
    return 1;
  }
  const velmora::PixelBuffer& px = sheet.pixels;
  if (!velmora::SavePng(argv[2], px.Data(), px.Width(), px.Height(), px.Pitch())) {
    std::fprintf(stderr, "velmora-sheet: cannot write %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  size_t nodes = 0;
  for (const velmora::SheetTile& t : sheet.tiles) nodes += t.nodes.size();
  std::printf("velmora-sheet: %zu pictures of %zu nodes into %s (%u x %u)\n", sheet.tiles.size(), nodes, argv[2],
              px.Width(), px.Height());
  return sheet.problems.empty() ? 0 : 1;
}
