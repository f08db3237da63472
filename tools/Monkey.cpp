#include "Monkey.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include "content/LocationFile.h"
#include "state/StoryFlags.h"
#include "system/Files.h"

namespace velmora {
namespace {

// Menu-row columns (each 64 wide from x 0) and the panels they open.
constexpr int kOpenX = 32, kSaveX = 96, kAboutX = 160, kExitX = 224, kMenuY = 20;
constexpr int kSlotX = 550, kSlotY[4] = {425, 480, 530, 580};
constexpr int kExitNoX = 600, kExitNoY = 600;

class Monkey {
 public:
  Monkey(uint32_t seed, const std::vector<WorldNode>& nodes) : rng_(seed), nodes_(nodes) {}

  std::string Play(uint32_t gameMs) {
    size_t nextNode = 0;
    while (elapsed_ < gameMs) {
      switch (Pick(10)) {
        case 0:
        case 1: Move(Pick(1024), Pick(768)), Frames(1 + Pick(4)); break;
        case 2:
        case 3: Move(Pick(1024), 64 + Pick(654)), Click(); break;
        case 4:  // a drag, the button held across the picture
          Move(Pick(1024), 64 + Pick(654));
          out_ << "press\n", elapsed_ += 16;
          for (int i = 0, n = 2 + Pick(6); i < n; ++i) Move(Pick(1024), 64 + Pick(654));
          out_ << "release\n", elapsed_ += 16;
          break;
        case 5:  // a turn at either edge
          Move(Pick(2) ? 10 : 1013, 100 + Pick(500)), Wait(200 + Pick(2000));
          Move(512, 384);
          break;
        case 6: Menu(); break;
        case 7:  // a save or a load, any slot
          Move(Pick(2) ? kSaveX : kOpenX, kMenuY), Click();
          Move(kSlotX, kSlotY[Pick(4)]), Click(), Frames(2);
          break;
        case 8:  // the next node of the world
          if (!nodes_.empty()) {
            const WorldNode& n = nodes_[nextNode++ % nodes_.size()];
            out_ << "goto " << n.file << " " << n.node << " " << Pick(6000) << "\n", elapsed_ += 16;
          }
          break;
        default:  // the story's stage, so that every puzzle can be solved and offer its exit
          out_ << "flag " << story::kStage << " " << story::kCounterStage + static_cast<uint32_t>(Pick(3)) << "\n";
          Wait(Pick(800));
          break;
      }
    }
    return out_.str();
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  void Move(int x, int y) { out_ << "move " << x << " " << y << "\n", elapsed_ += 16; }
  void Click() { out_ << "click\n", elapsed_ += 32; }
  void Frames(int n) { out_ << "frame " << n << "\n", elapsed_ += 16u * static_cast<uint32_t>(n); }
  void Wait(int ms) { out_ << "wait " << ms << "\n", elapsed_ += static_cast<uint32_t>(ms); }
  void Menu() {
    switch (Pick(3)) {
      case 0:  // about: look, then click anywhere below the menu row (a press on its Exit would ask to quit)
        Move(kAboutX, kMenuY), Click(), Frames(1 + Pick(10));
        Move(Pick(1024), 64 + Pick(704)), Click();
        break;
      case 1:  // exit: always "no"
        Move(kExitX, kMenuY), Click(), Frames(1 + Pick(10));
        Move(kExitNoX, kExitNoY), Click();
        break;
      default:  // a panel opened and closed by a press outside it
        Move(Pick(2) ? kSaveX : kOpenX, kMenuY), Click();
        Move(100, 700), Click();
        break;
    }
  }

  std::mt19937 rng_;
  const std::vector<WorldNode>& nodes_;
  std::ostringstream out_;
  uint32_t elapsed_ = 0;
};

}  // namespace

std::vector<WorldNode> ListWorldNodes(const std::string& dir) {
  namespace fs = std::filesystem;
  const std::vector<std::string> files = LocationFilesIn(dir);
  std::vector<WorldNode> nodes;
  for (const std::string& name : files) {
    LocationFile f;
    f.Load((fs::path(dir) / name).string().c_str());
    if (f.Header() == nullptr) continue;  // a save or another .X file
    for (const auto& n : f.Nodes()) nodes.push_back({name, n->Record()->NodeID});
  }
  return nodes;
}

std::string MonkeyScript(uint32_t seed, uint32_t gameMs, const std::vector<WorldNode>& nodes) {
  return Monkey(seed, nodes).Play(gameMs);
}

}  // namespace velmora
