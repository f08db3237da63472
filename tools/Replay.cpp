// velmora-replay: runs the real game from a journal or a script, as fast as it can.
//   velmora-replay [--data DIR] [--saves DIR] [--shots DIR] FILE
//   velmora-replay [--data DIR] --monkey SEED MINUTES     seeded random play for MINUTES of game time
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Monkey.h"
#include "ReplayRunner.h"
#include "app/Folders.h"

int main(int argc, char** argv) {
  std::string data, saves, shots = ".", file;
  long seed = -1, minutes = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
      data = argv[++i];
    else if (std::strcmp(argv[i], "--monkey") == 0 && i + 2 < argc)
      seed = std::strtol(argv[i + 1], nullptr, 10), minutes = std::strtol(argv[i + 2], nullptr, 10), i += 2;
    else if (std::strcmp(argv[i], "--saves") == 0 && i + 1 < argc)
      saves = argv[++i];
    else if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc)
      shots = argv[++i];
    else
      file = argv[i];
  }
  if (file.empty() && seed < 0) {
    std::fprintf(stderr,
                 "usage: velmora-replay [--data DIR] [--saves DIR] [--shots DIR] FILE\n"
                 "       velmora-replay [--data DIR] --monkey SEED MINUTES\n");
    return 2;
  }
  std::ifstream fileIn;
  std::istringstream monkeyIn;
  if (seed < 0) {
    fileIn.open(file);
    if (!fileIn) {
      std::fprintf(stderr, "velmora-replay: cannot read %s\n", file.c_str());
      return 2;
    }
  }
  shots = std::filesystem::absolute(shots).string();
  if (!saves.empty()) saves = std::filesystem::absolute(saves).string();
  if (data.empty()) {
    // Like the game: the world folder it was started in, or the installed world with the player's save folder.
    const velmora::FolderChoice folders = velmora::ChooseFolders(velmora::RequestFromEnvironment("", saves));
    if (folders.data.empty()) {
      std::fprintf(stderr, "velmora-replay: %s", velmora::MissingWorldText(folders).c_str());
      return 1;
    }
    data = folders.data;
    saves = folders.saves;
  }
  std::filesystem::current_path(data);
  if (seed >= 0)
    monkeyIn.str(velmora::MonkeyScript(static_cast<uint32_t>(seed), static_cast<uint32_t>(minutes) * 60000u,
                                       velmora::ListWorldNodes(".")));
  const velmora::ReplayResult r =
      velmora::RunReplay(seed >= 0 ? static_cast<std::istream&>(monkeyIn) : fileIn, shots, nullptr, saves);
  if (!r.ok) {
    std::fprintf(stderr, "velmora-replay: %s\n", r.message.c_str());
    return 1;
  }
  std::printf("velmora-replay: %d frames, all checks passed\n", r.frames);
  return 0;
}
