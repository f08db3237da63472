// velmora-world DIR: writes the whole world of Velmora into DIR, the same bytes every run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Icon.h"
#include "World.h"

int main(int argc, char** argv) {
  world::WorldOptions options;
  const char* dir = nullptr;
  bool icons = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      options.quick = true;
    else if (std::strcmp(argv[i], "--icons") == 0)
      icons = true;
    else
      dir = argv[i];
  }
  if (dir == nullptr) {
    std::fprintf(stderr, "usage: velmora-world [--quick] DIR\n       velmora-world --icons DIR\n");
    return 2;
  }
  if (icons) {
    // The desktop icon at every size, as DIR/hicolor/NxN/apps/velmora.png, and the Windows icon DIR/velmora.ico.
    if (world::WriteIcons(dir)) return 0;
    std::fprintf(stderr, "velmora-world: the icons could not be written into %s\n", dir);
    return 1;
  }
  options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::remove(std::filesystem::path(dir) / ".generated", ec);
  const auto start = std::chrono::steady_clock::now();
  if (!world::GenerateWorld(dir, options)) {
    std::fprintf(stderr, "velmora-world: the world could not be written into %s\n", dir);
    return 1;
  }
  // Written last: a folder with this stamp holds a complete world.
  std::ofstream(std::filesystem::path(dir) / ".generated", std::ios::binary) << "velmora world 1\n";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("velmora-world: wrote the world into %s in %.1f s\n", dir, seconds);
  return 0;
}
