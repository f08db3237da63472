/*
 * Checks a world folder in one pass and returns the findings as lines of text with two counts. A
 * Checker opens the location files, then goes through the start place, each file's records, the
 * panoramas' scale, the ways between nodes, the interface pictures and the font. These steps share
 * one CheckedFolder, which gathers the findings until the report takes them. BoardProblems works
 * apart from this, on a board layout alone.
 */
#include "check/WorldCheck.h"

#include <deque>
#include <set>

#include "check/CheckedFolder.h"
#include "check/LocationCheck.h"
#include "graphics/GlyphGrid.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/StartPlace.h"
#include "ui/InterfaceAssets.h"

namespace velmora {
namespace {

using check::CheckedFolder;

class Checker {
 public:
  explicit Checker(const std::string& dir) : folder_(dir), locations_(folder_) {}

  CheckReport Run() {
    // The files are opened first because the later steps look them up in the folder. The findings
    // are taken last, so that those of every step reach the report.
    folder_.OpenLocationFiles();
    CheckStart();
    for (const auto& [name, file] : folder_.Files()) locations_.CheckFile(name, *file);
    locations_.AngularScale();
    Reachability();
    CheckInterfacePictures();
    CheckFont();
    CheckReport report;
    report.findings = folder_.TakeFindings();
    report.locationFiles = static_cast<int>(folder_.Files().size());
    report.nodes = locations_.Nodes();
    return report;
  }

 private:
  void CheckStart() {
    const LocationFile* start = folder_.Opened(kStartFile);
    if (start == nullptr)
      folder_.Find(std::string("the start location file \"") + kStartFile + "\" is missing");
    else if (start->FindNode(kStartNode) == nullptr)
      folder_.Find(std::string(kStartFile) + ": the start node " + std::to_string(kStartNode) + " is missing");
    else
      folder_.CheckView(kStartFile, kStartNode, kStartView, std::string(kStartFile) + ": the start");
  }

  void CheckInterfacePictures() {
    for (const assets::CursorFile& c : assets::kCursorFiles) folder_.NeedPicture(c.file, "interface picture");
    for (const assets::ButtonFiles& b : assets::kMenuButtons) {
      folder_.NeedPicture(b.cold, "interface picture");
      folder_.NeedPicture(b.hot, "interface picture");
    }
    for (const char* p : {assets::kSavePanel, assets::kLoadPanel, assets::kExitPanel, assets::kAboutPanel,
                          assets::kOptionsPanel, assets::kSlotMarker})
      folder_.NeedPicture(p, "interface picture");
  }

  // The font: without it (or at another size) the game's messages are not shown.
  void CheckFont() {
    // Only a readable font has a size to compare; an unreadable one goes on to NeedPicture, as
    // does a font of the right size.
    if (const check::Picture& font = folder_.PictureInfo(glyphs::kFontFile);
        font.readable && (static_cast<int32_t>(font.width) != glyphs::kPictureWidth ||
                          static_cast<int32_t>(font.height) != glyphs::kPictureHeight))
      folder_.Find(std::string("the font \"") + glyphs::kFontFile + "\" is " + std::to_string(font.width) + " x " +
                   std::to_string(font.height) + ", not " + std::to_string(glyphs::kPictureWidth) + " x " +
                   std::to_string(glyphs::kPictureHeight));
    else
      folder_.NeedPicture(glyphs::kFontFile, "font picture");
  }

  // Every node should be reached from the start by hotspots and solved puzzles.
  void Reachability() {
    // Without the start file the walk would reach nothing and name every node, though CheckStart
    // has told the cause already.
    if (folder_.Opened(kStartFile) == nullptr) return;
    const std::set<std::pair<std::string, uint32_t>> seen = Reached();
    for (const auto& [name, f] : folder_.Files())
      for (const auto& node : f->Nodes())
        if (!seen.count({name, node->Record()->NodeID}))
          folder_.Find(name + ": node " + std::to_string(node->Record()->NodeID) +
                       ": cannot be reached from the start");
  }

  // Walks breadth first over pairs of file and node. Flag rules are not looked at, and a hotspot's
  // pass and fail places both count, so a node found here may still be closed to a player by its
  // flags.
  std::set<std::pair<std::string, uint32_t>> Reached() const {
    std::set<std::pair<std::string, uint32_t>> seen;
    std::deque<std::pair<std::string, uint32_t>> queue{{kStartFile, kStartNode}};
    while (!queue.empty()) {
      auto [file, node] = queue.front();
      queue.pop_front();
      const LocationFile* f = folder_.Opened(file);
      // A pair is followed only the first time it is taken out, which ends loops between nodes.
      // Pairs naming a missing node enter the set too, but Reachability asks only about nodes that
      // exist.
      if (f == nullptr || !seen.insert({file, node}).second) continue;
      const NodeEntry* n = f->FindNode(node);
      if (n == nullptr) continue;
      for (const auto& h : n->Hotspots()) {
        const HotspotRecord& r = *h->Record();
        // An empty file name means the hotspot's own file: at node 3, an empty PassFile with
        // PassNode 5 queues node 5 of the same file.
        queue.push_back({r.PassFile.empty() ? file : r.PassFile, r.PassNode});
        queue.push_back({r.FailFile.empty() ? file : r.FailFile, r.FailNode});
      }
      // Solved puzzles lead on by themselves.
      if (const uint32_t exit = assets::ExitOfPuzzle(n->Record()->Type).node; exit != 0) queue.push_back({file, exit});
    }
    return seen;
  }

  // locations_ keeps a reference to folder_, so folder_ is declared first: built before it and
  // destroyed after it.
  CheckedFolder folder_;
  check::LocationCheck locations_;
};

}  // namespace

// Asks PieceAt about the points of each painted box, row by row with the edges included, and stops
// at the first that answers otherwise, so a piece gives at most one line.
std::vector<std::string> BoardProblems(const layout::Board& board) {
  std::vector<std::string> problems;
  for (int k = 0; k < board.count; ++k) {
    const layout::Box& p = board.pieces[k].painted;
    bool named = false;
    for (int y = p.top; y <= p.bottom && !named; ++y)
      for (int x = p.left; x <= p.right && !named; ++x)
        if (const int heard = layout::PieceAt(board, x, y); heard != k) {
          named = true;
          problems.push_back("board piece " + std::to_string(k + 1) + " is painted at (" + std::to_string(p.left) +
                             ", " + std::to_string(p.top) + ") to (" + std::to_string(p.right) + ", " +
                             std::to_string(p.bottom) + "), but a click at (" + std::to_string(x) + ", " +
                             std::to_string(y) + ") reaches " +
                             (heard < 0 ? std::string("no piece") : "piece " + std::to_string(heard + 1)));
        }
  }
  return problems;
}

CheckReport CheckWorld(const std::string& dir) { return Checker(dir).Run(); }

}  // namespace velmora
