/*
 * Checks location files against what the game can load, show and reach, and writes each problem as
 * a finding in the shared CheckedFolder. CheckFile goes through a file's nodes; CheckNode first
 * settles the node's picture, then passes it on to the puzzle, animation and hotspot checks, which
 * measure their rectangles against it. Checks that need a picture's size skip an unreadable one,
 * so one missing file does not set off a string of false findings. Full panoramas are collected
 * along the way, so AngularScale has to run after the files it should compare.
 */
#include "check/LocationCheck.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "check/WorldCheck.h"
#include "content/AnimationLimits.h"
#include "panorama/PanoramaView.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"
#include "system/Screen.h"

namespace velmora::check {
namespace {

// A hotspot delay longer than this keeps the player from doing anything for longer than anyone would wait.
constexpr uint32_t kLongestSensibleDelayMs = 10000;

// A node as its checks see it: the file that holds it and the picture it shows.
struct CheckedNode {
  // These are references, so the node must not outlive the file or the folder. Pictures looked up
  // later do not disturb pano, as the folder's map keeps its entries in place.
  const std::string& fileName;
  const LocationFile& file;
  const NodeRecord& record;
  const Picture& pano;
};

// Counts the nodes under each id first, so an id used three times gives one finding that says 3,
// not two findings.
void CheckNodeIds(CheckedFolder& folder, const std::string& name, const LocationFile& f) {
  std::map<uint32_t, int> ids;
  for (const auto& node : f.Nodes()) ++ids[node->Record()->NodeID];
  for (const auto& [id, count] : ids)
    if (count > 1)
      folder.Find(name + ": node " + std::to_string(id) + " is defined " + std::to_string(count) +
                  " times; only the first can be reached");
}

void CheckPuzzle(CheckedFolder& folder, const CheckedNode& node, const std::string& where) {
  const uint32_t type = node.record.Type;
  // An unknown type is reported, and the checks below still run with it.
  if (type > kLastNodeType)
    folder.Find(where + ": node type " + std::to_string(type) + " is not known; it plays as a plain node");
  const assets::PuzzleFiles files = assets::FilesOfPuzzle(type);
  for (const char* p : files.pictures) folder.NeedPicture(p, "puzzle picture", where);
  for (const char* sound : files.sounds) folder.NeedSound(sound, where + ": its puzzle");
  const assets::PuzzleExit exit = assets::ExitOfPuzzle(type);
  // Node 0 stands for a puzzle that leads nowhere, so there is no target to check.
  if (exit.node == 0) return;
  if (node.file.FindNode(exit.node) == nullptr)
    folder.Find(where + ": its puzzle, once solved, leads to node " + std::to_string(exit.node) + ", which " +
                node.fileName + " lacks");
  else
    folder.CheckView(node.fileName, exit.node, exit.view, where + ": its solved puzzle");
}

// The node's frames pictures against its budget as the game holds them: in order, each once, from its header.
class FramesBudget {
 public:
  // Why the game refuses the picture; empty when it holds it (or cannot read it).
  const std::string& Refusal(const std::string& name, const Picture& frames) {
    // A name seen before gets its first verdict back and is not counted twice. A refused picture
    // adds nothing to the total, so a smaller one may still fit after it: with a budget of 100 and
    // 60 held, 50 is refused, then 30 is accepted and makes 90.
    auto [it, fresh] = refusals_.try_emplace(name);
    if (fresh && held_ + frames.decodedBytes > kAnimationFramesBudget)
      it->second = FramesPastBudget(name, frames.decodedBytes, held_);
    else if (fresh && frames.readable)
      held_ += frames.decodedBytes;
    return it->second;
  }

 private:
  // The verdict for each name, with an empty string for a picture that was not refused.
  std::map<std::string, std::string> refusals_;
  uint64_t held_ = 0;
};

// Whether the frames picture holds every frame the animation's columns and rows ask for.
void CheckFrameSheet(CheckedFolder& folder, const AnimationRecord& a, const Picture& frames, const std::string& where) {
  // Without columns there is no sheet layout to measure.
  if (a.Columns == 0) return;
  // Widened to 64 bits before multiplying, so huge values from a file cannot wrap round to a
  // small, passing size. Four columns of 200 need a picture 800 wide.
  const uint64_t wide = uint64_t{a.Columns} * a.Width, tall = AnimationFrameRows(a) * a.Height;
  if (frames.width < wide || frames.height < tall)
    folder.Find(where + ": picture \"" + a.Frames + "\" is " + std::to_string(frames.width) + " x " +
                std::to_string(frames.height) + "; its frames need " + std::to_string(wide) + " x " +
                std::to_string(tall));
}

// The order matters: field problems and the rectangle come first, because they decide whether the
// picture is charged to the budget, and a refused picture is not measured any further.
void CheckAnimation(CheckedFolder& folder, const AnimationRecord& a, const Picture& pano, FramesBudget& budget,
                    const std::string& where) {
  const std::vector<std::string> problems = AnimationFieldProblems(a);
  for (const std::string& p : problems) folder.Find(std::string(where).append(": ").append(p));
  // Left plus Width is one past the last column, so 900 + 124 = 1024 still fits a 1024-wide
  // picture. The sum is 64-bit, so it cannot wrap.
  const bool outside =
      pano.readable && (uint64_t{a.Left} + a.Width > pano.width || uint64_t{a.Top} + a.Height > pano.height);
  if (outside)
    folder.Find(where + ": its rectangle leaves the " + std::to_string(pano.width) + " x " +
                std::to_string(pano.height) + " picture");
  if (!folder.InFolder(a.Frames, "picture", where)) return;
  const Picture& frames = folder.PictureInfo(a.Frames);
  // Only an animation with no problem so far, on a readable panorama, is charged; a faulty one
  // must not use up room and get a later one refused. Frames with no known decoded size have
  // nothing to charge.
  if (pano.readable && problems.empty() && !outside && frames.decodedBytes > 0) {
    if (const std::string& refusal = budget.Refusal(a.Frames, frames); !refusal.empty()) {
      folder.Find(where + ": " + refusal);
      return;
    }
  }
  if (!frames.readable) {
    folder.Find(where + ": picture \"" + a.Frames + "\" is missing or unreadable");
    return;
  }
  CheckFrameSheet(folder, a, frames, where);
}

// Both rectangles include their last row and column, so sharing a single pixel counts: a hotspot
// ending at column 100 meets an area starting at 100. An area whose left is past its right counts
// as none. The casts keep the comparisons signed.
bool CoversPuzzleClicks(const HotspotRecord& r, const layout::ClickArea& c) {
  return c.left <= c.right && static_cast<int>(r.Left) <= c.right && c.left <= static_cast<int>(r.Right) &&
         static_cast<int>(r.Top) <= c.bottom && c.top <= static_cast<int>(r.Bottom);
}

// Its rectangle and cursor: where the player can find and click it, and what the pointer shows there.
void CheckHotspotArea(CheckedFolder& folder, const HotspotRecord& r, const CheckedNode& node,
                      const std::string& where) {
  const Picture& pano = node.pano;
  // Right and Bottom are the last column and row inside, unlike an animation's Left plus Width.
  // Left equal to Right is therefore one column wide, not empty, and in a 2048-wide picture Right
  // may be at most 2047.
  if (r.Left > r.Right || r.Top > r.Bottom) folder.Find(where + ": its rectangle is empty");
  if (pano.readable && (r.Right >= pano.width || r.Bottom >= pano.height))
    folder.Find(where + ": its rectangle reaches outside the " + std::to_string(pano.width) + " x " +
                std::to_string(pano.height) + " picture");
  if (r.Cursor > 5) folder.Find(where + ": cursor " + std::to_string(r.Cursor) + " does not exist");
  if (static_cast<int>(r.Top) > layout::kLastVisiblePictureRow)
    folder.Find(where + ": it lies under the bottom bar (screen row " + std::to_string(screen::kBarTop) +
                " and below), where no player can see it");
  if (const layout::ClickArea c = layout::PuzzleClickArea(node.record.Type); CoversPuzzleClicks(r, c))
    folder.Find(where + ": it covers part of where its puzzle takes clicks (" + std::to_string(c.left) + ", " +
                std::to_string(c.top) + ") to (" + std::to_string(c.right) + ", " + std::to_string(c.bottom) +
                "); hotspots are tested first, so the puzzle never hears those clicks");
}

void CheckHotspotDelays(CheckedFolder& folder, const HotspotRecord& r, const std::string& where) {
  // The two delays are judged separately, so a hotspot can give two findings. Exactly 10000
  // passes; 10001 is reported.
  for (const uint32_t delay : {r.PassDelay, r.FailDelay})
    if (delay > kLongestSensibleDelayMs)
      folder.Find(where + ": a delay of " + std::to_string(delay) + " ms keeps the player waiting; " +
                  std::to_string(kLongestSensibleDelayMs) + " is the most this check allows");
}

void CheckFlagRules(CheckedFolder& folder, const HotspotEntry& h, const std::string& where) {
  const bool assigns = std::any_of(h.Rules().begin(), h.Rules().end(),
                                   [](const FlagRuleEntry& rule) { return rule.record->Kind == FlagRuleKind::Assign; });
  // Either one alone is fine; only assignments together with a named PassFile are reported.
  if (assigns && !h.Record()->PassFile.empty())
    folder.Find(where + ": it changes file to \"" + h.Record()->PassFile +
                "\", so the game drops its flag assignments; set the flags on a hotspot that stays in the file");
}

// Where a hotspot leads: a node of its own file (no file named) or of another, and a view of that node's picture.
void CheckTarget(CheckedFolder& folder, const CheckedNode& here, const std::string& targetFile, uint32_t node,
                 uint32_t view, const std::string& where) {
  if (targetFile.empty()) {
    if (here.file.FindNode(node) == nullptr)
      folder.Find(where + ": leads to node " + std::to_string(node) + ", which " + here.fileName + " lacks");
    else
      folder.CheckView(here.fileName, node, view, where);
    return;
  }
  // InFolder has already reported the name, so stopping here avoids calling the same file missing
  // as well.
  if (!folder.InFolder(targetFile, "location file", where)) return;
  // The target may be loaded here for the first time, and its own problems are then reported ahead
  // of this hotspot's. The files already open, and so the references in here, stay valid.
  const LocationFile* target = folder.Open(targetFile);
  if (target == nullptr)
    folder.Find(where + ": leads to \"" + targetFile + "\", which is missing or not a location file");
  else if (target->FindNode(node) == nullptr)
    folder.Find(where + ": leads to node " + std::to_string(node) + " of " + targetFile + ", which has no such node");
  else
    folder.CheckView(targetFile, node, view, where);
}

// Both outcomes are checked whatever the hotspot's rules are, so FailNode has to exist even on a
// hotspot without rules.
void CheckHotspot(CheckedFolder& folder, const CheckedNode& node, const HotspotEntry& h, const std::string& where) {
  const HotspotRecord& r = *h.Record();
  CheckHotspotArea(folder, r, node, where);
  CheckHotspotDelays(folder, r, where);
  CheckFlagRules(folder, h, where);
  folder.NeedSound(r.PassSound, where);
  folder.NeedSound(r.FailSound, where);
  CheckTarget(folder, node, r.PassFile, r.PassNode, r.PassView, where);
  CheckTarget(folder, node, r.FailFile, r.FailNode, r.FailView, where);
}

}  // namespace

// The header is used without a null test, so f must have loaded; CheckedFolder::Open keeps only
// files that have one.
void LocationCheck::CheckFile(const std::string& name, const LocationFile& f) {
  folder_.NeedSound(f.Header()->AmbientSound, name);
  CheckNodeIds(folder_, name, f);
  for (const auto& node : f.Nodes()) CheckNode(name, f, *node);
}

void LocationCheck::CheckNode(const std::string& name, const LocationFile& f, const NodeEntry& node) {
  ++nodes_;
  const NodeRecord& n = *node.Record();
  const std::string where = name + ": node " + std::to_string(n.NodeID);
  // CheckPanorama runs while this is being built, so findings about the picture come before those
  // about what lies on it.
  const CheckedNode checked{name, f, n, CheckPanorama(n, where)};
  CheckBoard(n, where);
  CheckPuzzle(folder_, checked, where);
  // A new budget for each node: frames are added up within one node and not carried to the next.
  FramesBudget budget;
  int animation = 0;
  // Animations and hotspots are numbered from 1 in the findings, in the order the node holds them.
  for (const AnimationRecord* a : node.Animations())
    CheckAnimation(folder_, *a, checked.pano, budget, where + ": animation " + std::to_string(++animation));
  int hotspot = 0;
  for (const auto& h : node.Hotspots())
    CheckHotspot(folder_, checked, *h, where + ": hotspot " + std::to_string(++hotspot));
}

// Hands back an entry even for a refused name. PictureInfo does not load a name that leaves the
// folder, so that entry is unreadable and the size checks that follow skip it.
const Picture& LocationCheck::CheckPanorama(const NodeRecord& n, const std::string& where) {
  const bool named = folder_.InFolder(n.Panorama, "picture", where);
  const Picture& pano = folder_.PictureInfo(n.Panorama);
  if (!named) return pano;
  if (!pano.readable)
    folder_.Find(where + ": picture \"" + n.Panorama + "\" is missing or unreadable");
  else if (pano.height < 770)
    folder_.Find(where + ": picture \"" + n.Panorama + "\" is " + std::to_string(pano.height) +
                 " rows tall; 770 are needed");
  else if (pano.width < 1025)
    folder_.Find(where + ": picture \"" + n.Panorama + "\" is " + std::to_string(pano.width) +
                 " wide, too narrow for the view");
  // Only a readable picture on a node of the Panorama type goes on to be recorded for
  // AngularScale. One found too short or too narrow above is still recorded.
  if (!pano.readable || n.Type != static_cast<uint32_t>(NodeType::Panorama)) return pano;
  full_.push_back({where, n.Panorama, pano.width});
  if (const uint32_t rows = PanoramaView::PerspectiveRowsNeeded(pano.width); rows > pano.height)
    folder_.Find(where + ": picture \"" + n.Panorama + "\" is " + std::to_string(pano.height) +
                 " rows tall; the perspective view reads " + std::to_string(rows) +
                 " at this width and would smear its last row along the bottom");
  return pano;
}

void LocationCheck::CheckBoard(const NodeRecord& n, const std::string& where) {
  // The board depends on the type alone, so it is checked at the first node of that type, and its
  // problems are reported under that node. Other nodes return before the insert.
  if (!IsPuzzleNode(n.Type) || !checkedBoards_.insert(n.Type).second) return;
  for (const std::string& problem : BoardProblems(layout::BoardOf(n.Type)))
    folder_.Find(std::string(where).append(": ") + problem);
}

// Compares the recorded panoramas by width. The view covers a fixed 1024 columns, so a different
// width round the full circle changes how many degrees the player sees at once.
void LocationCheck::AngularScale() {
  std::map<uint32_t, int> widths;
  for (const FullPanorama& p : full_) ++widths[p.width];
  // Fewer than two widths means nothing can differ. This also covers an empty map, for which
  // max_element would return end and could not be read.
  if (widths.size() < 2) return;
  // The usual width is the one most nodes use, not most pictures, as a picture is recorded for
  // each node that shows it. On a tie the smaller width wins, because the map is in rising order
  // and max_element keeps the first: two of 2048 and two of 4096 give 2048.
  const uint32_t usual =
      std::max_element(widths.begin(), widths.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  // The degrees are 1024 * 360 / width, rounded: 4096 columns give 90 and 3072 give 120.
  for (const FullPanorama& p : full_)
    if (p.width != usual)
      folder_.Find(p.where + ": picture \"" + p.picture + "\" is " + std::to_string(p.width) +
                   " columns around, the other full panoramas " + std::to_string(usual) + ": the view spans " +
                   std::to_string(std::lround(1024.0 * 360.0 / p.width)) + " degrees here and " +
                   std::to_string(std::lround(1024.0 * 360.0 / usual)) + " there");
}

}  // namespace velmora::check
