#include "ReplayRunner.h"

#include <cmath>
#include <filesystem>
#include <istream>
#include <sstream>

#include "app/Game.h"
#include "app/Shell.h"
#include "platform/Clock.h"
#include "platform/HeadlessPlatform.h"
#include "platform/Picture.h"

namespace velmora {
namespace {

constexpr uint32_t kFrameMs = 16;

class Runner {
 public:
  explicit Runner(std::string shotDir)
      : shotDir_(std::move(shotDir)), shell_(platform_, [](RenderDevice& d, Window& w, Platform& p) {
          return std::unique_ptr<ShellGame>(std::make_unique<Game>(&d, &w, &p));
        }) {
    clock::UseManual(1000);
    shell_.CreateMainWindow();
    started_ = Succeeded(shell_.InitDevice());
  }
  ~Runner() { clock::UseReal(); }

  ReplayResult Run(std::istream& in) {
    if (!started_) return Fail(0, "the device could not be made");
    std::string line;
    int lineNo = 0;
    bool journal = false;
    while (std::getline(in, line)) {
      ++lineNo;
      const size_t hash = line.find('#');
      if (hash != std::string::npos) line.resize(hash);
      std::istringstream words(line);
      std::string cmd;
      if (!(words >> cmd)) continue;
      if (lineNo == 1 && cmd == "velmora-journal") {
        journal = true;
        continue;
      }
      if (quit_) break;
      if (journal ? !Journal(cmd, words) : !Script(cmd, words, lineNo)) return result_;
    }
    result_.frames = frames_;
    return result_;
  }

 private:
  Game* TheGame() { return dynamic_cast<Game*>(shell_.Game()); }

  ReplayResult Fail(int line, const std::string& what) {
    result_.ok = false;
    result_.message = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + what;
    return result_;
  }

  // One pass of the loop that updates and draws, after any waiting messages.
  void Frame() {
    while (shell_.Queue().Size() > 0)
      if (!shell_.Step()) {
        quit_ = true;
        return;
      }
    if (!shell_.Step()) quit_ = true;
    ++frames_;
  }

  void Advance(uint32_t ms) {
    clock::Advance(ms);
    Frame();
  }

  void SetButton(bool down) {
    if (down && !down_) platform_.mouse.Press();
    if (!down && down_) platform_.mouse.Release();
    down_ = down;
  }

  bool Journal(const std::string& cmd, std::istringstream& w) {
    uint32_t t;
    if (cmd == "m") {
      int32_t dx, dy, b;
      if (!(w >> t >> dx >> dy >> b)) return !Fail(0, "malformed journal record").ok;
      clock::Set(t);
      platform_.mouse.Move(dx, dy);
      SetButton(b != 0);
      Frame();
    } else if (cmd == "k") {
      uint64_t c;
      if (!(w >> t >> c)) return !Fail(0, "malformed journal record").ok;
      PostMessage(shell_.GetWindow(), WM_CHAR, c, 0);
    }
    return true;
  }

  bool Script(const std::string& cmd, std::istringstream& w, int line) {
    Game* game = TheGame();
    if (cmd == "move") {
      int32_t x, y;
      if (!(w >> x >> y)) return Fail(line, "move needs X Y").ok;
      MouseDevice* mouse = game ? game->Mouse() : nullptr;
      if (mouse) platform_.mouse.Move(x - mouse->X(), y - mouse->Y());
      Advance(kFrameMs);
    } else if (cmd == "press" || cmd == "release") {
      SetButton(cmd == "press");
      Advance(kFrameMs);
    } else if (cmd == "click") {
      SetButton(true);
      Advance(kFrameMs);
      SetButton(false);
      Advance(kFrameMs);
    } else if (cmd == "wait") {
      uint32_t ms;
      if (!(w >> ms)) return Fail(line, "wait needs milliseconds").ok;
      for (uint32_t done = 0; done < ms && !quit_; done += kFrameMs) Advance(std::min(kFrameMs, ms - done));
    } else if (cmd == "frame") {
      int n = 1;
      w >> n;
      for (int i = 0; i < n && !quit_; ++i) Advance(kFrameMs);
    } else if (cmd == "key") {
      uint64_t c;
      if (!(w >> c)) return Fail(line, "key needs a character code").ok;
      PostMessage(shell_.GetWindow(), WM_CHAR, c, 0);
      Frame();
    } else if (cmd == "shot") {
      std::string name;
      if (!(w >> name)) return Fail(line, "shot needs a file name").ok;
      if (platform_.presenter == nullptr || platform_.presenter->PresentCount() == 0)
        return Fail(line, "no frame to save").ok;
      std::filesystem::create_directories(shotDir_);
      const std::string path = (std::filesystem::path(shotDir_) / name).string();
      const MemoryPresenter& p = *platform_.presenter;
      if (!SavePng(path.c_str(), p.Frame().data(), p.Width(), p.Height(), p.Width()))
        return Fail(line, "cannot write " + path).ok;
    } else if (cmd == "goto") {
      std::string file;
      uint32_t node = 0, view = 0;
      if (!(w >> file >> node >> view)) return Fail(line, "goto needs FILE NODE VIEW").ok;
      if (game && game->GetLocation()) game->GetLocation()->Load(file.c_str(), node, view);
      Advance(kFrameMs);
    } else if (cmd == "flag") {
      uint32_t id = 0, value = 0;
      if (!(w >> id >> value)) return Fail(line, "flag needs ID VALUE").ok;
      if (game && game->Flags()) game->Flags()->Set(id, value);
    } else if (cmd == "expect") {
      return Expect(w, line, game);
    } else {
      return Fail(line, "unknown command \"" + cmd + "\"").ok;
    }
    return true;
  }

  bool Expect(std::istringstream& w, int line, Game* game) {
    std::string what;
    w >> what;
    Location* loc = game ? game->GetLocation() : nullptr;
    LocationFile* file = loc ? loc->File() : nullptr;
    if (what == "file") {
      std::string name;
      w >> name;
      const std::string got = file && file->Header() ? file->Header()->FileName : "(none)";
      if (got != name) return Fail(line, "expected file " + name + ", got " + got).ok;
    } else if (what == "node") {
      long n = -1;
      w >> n;
      const long got = file && file->CurrentNode() ? static_cast<long>(file->CurrentNode()->Record()->NodeID) : -1;
      if (got != n) return Fail(line, "expected node " + std::to_string(n) + ", got " + std::to_string(got)).ok;
    } else if (what == "view") {
      double v = -1;
      w >> v;
      const double got = loc && loc->View() ? loc->View()->Position() : -1.0;
      if (std::fabs(got - v) > 0.001)
        return Fail(line, "expected view " + std::to_string(v) + ", got " + std::to_string(got)).ok;
    } else if (what == "flag") {
      uint32_t id = 0, value = 0;
      w >> id >> value;
      const GameFlag* f = game && game->Flags() ? game->Flags()->Find(id) : nullptr;
      if (f == nullptr || f->value != value)
        return Fail(line, "expected flag " + std::to_string(id) + " = " + std::to_string(value) + ", got " +
                              (f ? std::to_string(f->value) : std::string("no such flag")))
            .ok;
    } else if (what == "pixel") {
      uint32_t x = 0, y = 0;
      std::string hex;
      w >> x >> y >> hex;
      const uint32_t want = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
      if (platform_.presenter == nullptr || x >= 1024 || y >= 768) return Fail(line, "no such pixel").ok;
      const uint32_t got = platform_.presenter->At(x, y) & 0xFFFFFF;
      if (got != (want & 0xFFFFFF)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "expected pixel %06X, got %06X", want & 0xFFFFFF, got);
        return Fail(line, buf).ok;
      }
    } else {
      return Fail(line, "unknown expectation \"" + what + "\"").ok;
    }
    return true;
  }

  std::string shotDir_;
  HeadlessPlatform platform_;
  Shell shell_;
  bool started_ = false;
  bool quit_ = false;
  bool down_ = false;
  int frames_ = 0;
  ReplayResult result_;
};

}  // namespace

ReplayResult RunReplay(std::istream& input, const std::string& shotDir) {
  Runner runner(shotDir);
  return runner.Run(input);
}

}  // namespace velmora
