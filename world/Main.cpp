// velmora-world DIR: writes the whole world of Velmora into DIR, the same bytes every run.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Icon.h"
#include "World.h"
#include "base/Utf8Path.h"
#include "system/OsFiles.h"
#include "system/Terminal.h"

namespace {

// A bar on the terminal's last line, redrawn in place a few times a second, so that the time left counts down
// between one picture and the next; cleared when the world is done.
class TerminalProgress final : public world::WorldProgress {
 public:
  TerminalProgress() : start_(std::chrono::steady_clock::now()), ticker_([this] { Tick(); }) {}
  ~TerminalProgress() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    ticker_.join();
    std::fprintf(stderr, "\r%*s\r", world::kProgressLineWidth, "");
    std::fflush(stderr);
  }
  void Planned(uint64_t pixels) override {
    std::lock_guard lock(mutex_);
    meter_.emplace(pixels);
  }
  void Rendering(const std::string& name, uint64_t pixels) override {
    std::lock_guard lock(mutex_);
    if (!meter_) return;
    meter_->Begin(name, pixels, Now());
    Draw();
  }

 private:
  double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
  void Draw() {
    const double now = Now();
    // Until the first rendering: the planning pass, the interface pictures and the sounds.
    const std::string line = meter_ && !meter_->Name().empty()
                                 ? world::ProgressLine(meter_->Name(), meter_->Fraction(now), meter_->SecondsLeft(now))
                                 : world::ProgressLine("getting ready", 0, -1);
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
  }
  void Tick() {
    std::unique_lock lock(mutex_);
    Draw();
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; });
      if (!stop_) Draw();
    }
  }

  const std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::optional<world::ProgressMeter> meter_;
  std::thread ticker_;  // last: it starts once everything it reads is made
};

}  // namespace

int main(int argc, char** argv) {
  world::WorldOptions options;
  const char* dir = nullptr;
  bool icons = false;
  // UTF-8 on every system, as the game takes them: a folder may have any name.
  const std::vector<std::string> args = velmora::os::Arguments(argc, argv);
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--quick")
      options.quick = true;
    else if (args[i] == "--icons")
      icons = true;
    else
      dir = args[i].c_str();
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
  std::filesystem::create_directories(velmora::Utf8Path(dir), ec);
  std::filesystem::remove(velmora::Utf8Path(dir) / ".generated", ec);
  const auto start = std::chrono::steady_clock::now();
  bool ok;
  {
    // Someone watching sees how far it has come; a pipe or a log gets only the closing line.
    std::unique_ptr<TerminalProgress> progress;
    if (velmora::IsTerminal(stderr)) progress = std::make_unique<TerminalProgress>();
    ok = world::GenerateWorld(dir, options, progress.get());
  }
  if (!ok) {
    std::fprintf(stderr, "velmora-world: the world could not be written into %s\n", dir);
    return 1;
  }
  // Written last: a folder with this stamp holds a complete world.
  std::ofstream(velmora::Utf8Path(dir) / ".generated", std::ios::binary) << "velmora world 1\n";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("velmora-world: wrote the world into %s in %.1f s\n", dir, seconds);
  return 0;
}
