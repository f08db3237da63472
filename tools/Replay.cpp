// velmora-replay: runs the real game from a journal or a script, as fast as it can.
//   velmora-replay [--data DIR] [--saves DIR] [--shots DIR] FILE
//   velmora-replay [--data DIR] --monkey SEED MINUTES     seeded random play for MINUTES of game time
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Monkey.h"
#include "ReplayRunner.h"
#include "app/Folders.h"
#include "system/OsFiles.h"

namespace {

int Usage(const char* why) {
  if (why != nullptr) std::fprintf(stderr, "velmora-replay: %s\n", why);
  std::fprintf(stderr,
               "usage: velmora-replay [--data DIR] [--saves DIR] [--shots DIR] FILE\n"
               "       velmora-replay [--data DIR] --monkey SEED MINUTES\n");
  return 2;
}

// A whole non-negative number, and nothing else.
bool Whole(const char* text, long most, long& out) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return errno == 0 && *end == '\0' && out <= most;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, saves, shots = ".", file;
  long seed = -1, minutes = 0;
  // UTF-8 on every system, as the game takes them: a folder may have any name.
  const std::vector<std::string> args = velmora::os::Arguments(argc, argv);
  const int count = static_cast<int>(args.size());
  for (int i = 1; i < count; ++i) {
    const std::string arg = args[i];
    // An option's value is the next word, unless that is an option itself.
    auto value = [&](int n) { return i + n < count && args[i + n][0] != '-'; };
    if (arg == "--data" || arg == "--saves" || arg == "--shots") {
      if (!value(1)) return Usage((arg + " needs a folder").c_str());
      (arg == "--data" ? data : arg == "--saves" ? saves : shots) = args[++i];
    } else if (arg == "--monkey") {
      if (!value(1) || !value(2) || !Whole(args[i + 1].c_str(), 0xFFFFFFFFL, seed) ||
          !Whole(args[i + 2].c_str(), 60000, minutes) || minutes == 0)
        return Usage("--monkey needs a SEED and a number of MINUTES (1 or more), both whole numbers");
      i += 2;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(("unknown option " + arg).c_str());
    } else if (!file.empty()) {
      return Usage("one script or journal at a time");
    } else {
      file = arg;
    }
  }
  if (file.empty() && seed < 0) return Usage(nullptr);
  namespace fs = std::filesystem;
  std::error_code ec;
  std::ifstream fileIn;
  std::istringstream monkeyIn;
  if (seed < 0) {
    if (!fs::is_regular_file(file, ec)) {
      std::fprintf(stderr, "velmora-replay: %s is not a readable file\n", file.c_str());
      return 2;
    }
    fileIn.open(file);
    if (!fileIn) {
      std::fprintf(stderr, "velmora-replay: cannot read %s\n", file.c_str());
      return 2;
    }
  }
  shots = fs::absolute(shots, ec).string();
  if (!saves.empty()) saves = fs::absolute(saves, ec).string();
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
  if (!fs::is_directory(data, ec)) {
    std::fprintf(stderr, "velmora-replay: --data %s is not a folder\n", data.c_str());
    return 2;
  }
  fs::current_path(data, ec);
  if (ec) {
    std::fprintf(stderr, "velmora-replay: cannot enter %s: %s\n", data.c_str(), ec.message().c_str());
    return 1;
  }
  const uint32_t askedMs = static_cast<uint32_t>(minutes) * 60000u;
  if (seed >= 0)
    monkeyIn.str(velmora::MonkeyScript(static_cast<uint32_t>(seed), askedMs, velmora::ListWorldNodes(".")));
  try {
    const velmora::ReplayResult r =
        velmora::RunReplay(seed >= 0 ? static_cast<std::istream&>(monkeyIn) : fileIn, shots, nullptr, saves);
    if (!r.ok) {
      std::fprintf(stderr, "velmora-replay: %s\n", r.message.c_str());
      return 1;
    }
    if (seed >= 0 && r.quitEarly) {
      // A monkey never asks to quit: a run cut short missed the rest of its play.
      std::fprintf(stderr, "velmora-replay: the game quit after %d frames of the %u asked\n", r.frames, askedMs / 16u);
      return 1;
    }
    std::printf("velmora-replay: %d frames, all checks passed\n", r.frames);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-replay: %s\n", e.what());
    return 1;
  }
  return 0;
}
