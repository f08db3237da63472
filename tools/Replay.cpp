// velmora-replay: runs the real game from a journal or a script, as fast as it can.
//   velmora-replay [--data DIR] [--shots DIR] FILE
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ReplayRunner.h"

int main(int argc, char** argv) {
  std::string data, shots = ".", file;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
      data = argv[++i];
    else if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc)
      shots = argv[++i];
    else
      file = argv[i];
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: velmora-replay [--data DIR] [--shots DIR] FILE\n");
    return 2;
  }
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "velmora-replay: cannot read %s\n", file.c_str());
    return 2;
  }
  shots = std::filesystem::absolute(shots).string();
  if (!data.empty()) std::filesystem::current_path(data);
  const velmora::ReplayResult r = velmora::RunReplay(in, shots);
  if (!r.ok) {
    std::fprintf(stderr, "velmora-replay: %s\n", r.message.c_str());
    return 1;
  }
  std::printf("velmora-replay: %d frames, all checks passed\n", r.frames);
  return 0;
}
