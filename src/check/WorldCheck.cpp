#include "check/WorldCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "content/AnimationLimits.h"
#include "content/LocationFile.h"
#include "graphics/GlyphGrid.h"
#include "media/Picture.h"
#include "panorama/PanoramaView.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"
#include "state/StartPlace.h"
#include "system/ContentCheck.h"
#include "system/Files.h"
#include "system/Screen.h"
#include "ui/InterfaceAssets.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A hotspot delay longer than this keeps the player from doing anything for longer than anyone would wait.
constexpr uint32_t kLongestSensibleDelayMs = 10000;

// Why the game could not play a .wav (its own check of the file, before the mixer sees it); empty when it can.
std::string WavProblem(const std::string& path) {
  std::vector<uint8_t> b;
  std::string why;
  if (!ReadWholeFile(path.c_str(), b)) return "is missing or unreadable";
  if (!CheckWav(b, why)) return "cannot be played: " + why;
  return "";
}

struct Picture {
  bool readable = false;
  uint32_t width = 0, height = 0;
  uint64_t decodedBytes = 0;  // what its header says it takes decoded, readable or not; 0 without a header
};

class Checker {
 public:
  explicit Checker(std::string dir) : dir_(std::move(dir)) {}

  CheckReport Run() {
    for (const std::string& n : LocationFilesIn(dir_)) Open(n);
    const auto start = files_.find(kStartFile);
    if (start == files_.end())
      Find(std::string("the start location file \"") + kStartFile + "\" is missing");
    else if (start->second->FindNode(kStartNode) == nullptr)
      Find(std::string(kStartFile) + ": the start node " + std::to_string(kStartNode) + " is missing");
    else
      CheckView(kStartFile, kStartNode, kStartView, std::string(kStartFile) + ": the start");
    for (const auto& [name, file] : files_) CheckFile(name, *file);
    AngularScale();
    Reachability();
    for (const assets::CursorFile& c : assets::kCursorFiles) NeedPicture(c.file, "interface picture");
    for (const assets::ButtonFiles& b : assets::kMenuButtons) {
      NeedPicture(b.cold, "interface picture");
      NeedPicture(b.hot, "interface picture");
    }
    for (const char* p : {assets::kSavePanel, assets::kLoadPanel, assets::kExitPanel, assets::kAboutPanel,
                          assets::kOptionsPanel, assets::kSlotMarker})
      NeedPicture(p, "interface picture");
    // The font: without it (or at another size) the game's messages are not shown.
    if (const Picture& font = PictureInfo(glyphs::kFontFile);
        font.readable && (static_cast<int32_t>(font.width) != glyphs::kPictureWidth ||
                          static_cast<int32_t>(font.height) != glyphs::kPictureHeight))
      Find(std::string("the font \"") + glyphs::kFontFile + "\" is " + std::to_string(font.width) + " x " +
           std::to_string(font.height) + ", not " + std::to_string(glyphs::kPictureWidth) + " x " +
           std::to_string(glyphs::kPictureHeight));
    else
      NeedPicture(glyphs::kFontFile, "font picture");
    report_.locationFiles = static_cast<int>(files_.size());
    return report_;
  }

 private:
  void Find(const std::string& what) { report_.findings.push_back(what); }

  LocationFile* Open(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second.get();
    std::error_code ec;  // a name that cannot be looked at (links in a circle) is as missing as one with no file
    if (!NameStaysInFolder(name) || !fs::exists(Path(name), ec)) return nullptr;
    auto file = std::make_unique<LocationFile>();
    file->Load(Path(name).c_str());
    if (file->Header() == nullptr) return nullptr;  // not a location file (or unreadable): no entry
    if (!file->ReadError().empty()) Find(name + ": the file stops being readable: " + file->ReadError());
    if (file->Header()->FileName != name)
      Find(name + ": its FileName says \"" + file->Header()->FileName + "\", so a saved game would not find it");
    LocationFile* raw = file.get();
    files_[name] = std::move(file);
    return raw;
  }

  std::string Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }

  const Picture& PictureInfo(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second;
    Picture p;
    ImageInfo info;
    PixelBuffer px;
    if (NameStaysInFolder(name) && LoadPictureFromFile(Path(name).c_str(), info, px))
      p = {true, info.width, info.height, DecodedFramesBytes(info.width, info.height)};
    else if (NameStaysInFolder(name) && GetImageInfoFromFile(Path(name).c_str(), info))
      p.decodedBytes = DecodedFramesBytes(info.width, info.height);
    return pictures_[name] = p;
  }

  void NeedPicture(const std::string& name, const std::string& what, const std::string& where = "") {
    if (!PictureInfo(name).readable)
      Find((where.empty() ? std::string() : where + ": ") + what + " \"" + name + "\" is missing or unreadable");
  }

  void NeedSound(const std::string& name, const std::string& where) {
    if (name.empty() || !InFolder(name, "sound", where)) return;
    auto it = sounds_.find(name);
    if (it == sounds_.end()) it = sounds_.emplace(name, WavProblem(Path(name))).first;
    if (!it->second.empty()) Find(where + ": sound \"" + name + "\" " + it->second);
  }

  // Names the game refuses to open: they would reach outside the data folder. Names Windows cannot open are told
  // too, and checked on as far as this platform can.
  bool InFolder(const std::string& name, const char* kind, const std::string& where) {
    if (!WindowsRefusedPart(name).empty())
      Find(where + ": " + kind + " \"" + name +
           "\" is a name Windows cannot open (a device name such as AUX or COM1, or one ending in a dot or space)");
    if (NameStaysInFolder(name)) return true;
    Find(where + ": " + kind + " \"" + name + "\" names a place outside the data folder; the game refuses it");
    return false;
  }

  // A view the target node's picture can show.
  void CheckView(const std::string& file, uint32_t node, uint32_t view, const std::string& where) {
    auto it = files_.find(file);
    const NodeEntry* n = it != files_.end() ? it->second->FindNode(node) : nullptr;
    if (n == nullptr) return;
    const Picture& pano = PictureInfo(n->Record()->Panorama);
    if (pano.readable && view >= pano.width)
      Find(where + ": view " + std::to_string(view) + " is beyond the " + std::to_string(pano.width) +
           "-wide picture of node " + std::to_string(node) + " of " + file);
  }

  void CheckTarget(const std::string& file, const LocationFile& here, const std::string& targetFile, uint32_t node,
                   uint32_t view, const std::string& where) {
    if (targetFile.empty()) {
      if (here.FindNode(node) == nullptr)
        Find(where + ": leads to node " + std::to_string(node) + ", which " + file + " lacks");
      else
        CheckView(file, node, view, where);
      return;
    }
    if (!InFolder(targetFile, "location file", where)) return;
    LocationFile* target = Open(targetFile);
    if (target == nullptr) {
      Find(where + ": leads to \"" + targetFile + "\", which is missing or not a location file");
    } else if (target->FindNode(node) == nullptr) {
      Find(where + ": leads to node " + std::to_string(node) + " of " + targetFile + ", which has no such node");
    } else {
      CheckView(targetFile, node, view, where);
    }
  }

  void CheckFile(const std::string& name, const LocationFile& f) {
    NeedSound(f.Header()->AmbientSound, name);
    std::map<uint32_t, int> ids;
    for (const auto& node : f.Nodes()) ++ids[node->Record()->NodeID];
    for (const auto& [id, count] : ids)
      if (count > 1)
        Find(name + ": node " + std::to_string(id) + " is defined " + std::to_string(count) +
             " times; only the first can be reached");
    for (const auto& node : f.Nodes()) {
      ++report_.nodes;
      const NodeRecord& n = *node->Record();
      const std::string where = name + ": node " + std::to_string(n.NodeID);
      const bool named = InFolder(n.Panorama, "picture", where);
      const Picture& pano = PictureInfo(n.Panorama);
      if (named && !pano.readable)
        Find(where + ": picture \"" + n.Panorama + "\" is missing or unreadable");
      else if (named && pano.height < 770)
        Find(where + ": picture \"" + n.Panorama + "\" is " + std::to_string(pano.height) +
             " rows tall; 770 are needed");
      else if (named && pano.width < 1025)
        Find(where + ": picture \"" + n.Panorama + "\" is " + std::to_string(pano.width) +
             " wide, too narrow for the view");
      if (named && pano.readable && n.Type == static_cast<uint32_t>(NodeType::Panorama)) {
        full_.push_back({where, n.Panorama, pano.width});
        const uint32_t rows = PanoramaView::PerspectiveRowsNeeded(pano.width);
        if (rows > pano.height)
          Find(where + ": picture \"" + n.Panorama + "\" is " + std::to_string(pano.height) +
               " rows tall; the perspective view reads " + std::to_string(rows) +
               " at this width and would smear its last row along the bottom");
      }
      if (IsPuzzleNode(n.Type) && checkedBoards_.insert(n.Type).second)
        for (const std::string& problem : BoardProblems(layout::BoardOf(n.Type)))
          Find(std::string(where).append(": ") + problem);
      CheckPuzzle(name, f, n, where);
      int animation = 0;
      // The node's frames pictures against its budget as the game holds them: in order, each once, from its header.
      std::map<std::string, std::string> budgeted;  // a picture's refusal; empty when held (or unreadable)
      uint64_t held = 0;
      for (const AnimationRecord* a : node->Animations()) {
        const std::string aw = where + ": animation " + std::to_string(++animation);
        const std::vector<std::string> problems = AnimationFieldProblems(*a);
        for (const std::string& p : problems) Find(aw + ": " + p);
        const bool outside =
            pano.readable && (uint64_t{a->Left} + a->Width > pano.width || uint64_t{a->Top} + a->Height > pano.height);
        if (outside)
          Find(aw + ": its rectangle leaves the " + std::to_string(pano.width) + " x " + std::to_string(pano.height) +
               " picture");
        if (!InFolder(a->Frames, "picture", aw)) continue;
        const Picture& frames = PictureInfo(a->Frames);
        if (pano.readable && problems.empty() && !outside && frames.decodedBytes > 0) {
          auto [it, fresh] = budgeted.try_emplace(a->Frames);
          if (fresh && held + frames.decodedBytes > kAnimationFramesBudget)
            it->second = FramesPastBudget(a->Frames, frames.decodedBytes, held);
          else if (fresh && frames.readable)
            held += frames.decodedBytes;
          if (!it->second.empty()) {
            Find(aw + ": " + it->second);
            continue;
          }
        }
        if (!frames.readable) {
          Find(aw + ": picture \"" + a->Frames + "\" is missing or unreadable");
          continue;
        }
        if (a->Columns == 0) continue;
        const uint64_t wide = uint64_t{a->Columns} * a->Width, tall = AnimationFrameRows(*a) * a->Height;
        if (frames.width < wide || frames.height < tall)
          Find(aw + ": picture \"" + a->Frames + "\" is " + std::to_string(frames.width) + " x " +
               std::to_string(frames.height) + "; its frames need " + std::to_string(wide) + " x " +
               std::to_string(tall));
      }
      int index = 0;
      for (const auto& h : node->Hotspots()) {
        const HotspotRecord& r = *h->Record();
        const std::string hw = where + ": hotspot " + std::to_string(++index);
        if (r.Left > r.Right || r.Top > r.Bottom) Find(hw + ": its rectangle is empty");
        if (pano.readable && (r.Right >= pano.width || r.Bottom >= pano.height))
          Find(hw + ": its rectangle reaches outside the " + std::to_string(pano.width) + " x " +
               std::to_string(pano.height) + " picture");
        if (r.Cursor > 5) Find(hw + ": cursor " + std::to_string(r.Cursor) + " does not exist");
        if (static_cast<int>(r.Top) > layout::kLastVisiblePictureRow)
          Find(hw + ": it lies under the bottom bar (screen row " + std::to_string(screen::kBarTop) +
               " and below), where no player can see it");
        const layout::ClickArea c = layout::PuzzleClickArea(n.Type);
        if (c.left <= c.right && static_cast<int>(r.Left) <= c.right && c.left <= static_cast<int>(r.Right) &&
            static_cast<int>(r.Top) <= c.bottom && c.top <= static_cast<int>(r.Bottom))
          Find(hw + ": it covers part of where its puzzle takes clicks (" + std::to_string(c.left) + ", " +
               std::to_string(c.top) + ") to (" + std::to_string(c.right) + ", " + std::to_string(c.bottom) +
               "); hotspots are tested first, so the puzzle never hears those clicks");
        for (const uint32_t delay : {r.PassDelay, r.FailDelay})
          if (delay > kLongestSensibleDelayMs)
            Find(hw + ": a delay of " + std::to_string(delay) + " ms keeps the player waiting; " +
                 std::to_string(kLongestSensibleDelayMs) + " is the most this check allows");
        bool assigns = false;
        for (const FlagRuleEntry& rule : h->Rules()) assigns |= rule.record->Kind == FlagRuleKind::Assign;
        if (assigns && !r.PassFile.empty())
          Find(hw + ": it changes file to \"" + r.PassFile +
               "\", so the game drops its flag assignments; set the flags on a hotspot that stays in the file");
        NeedSound(r.PassSound, hw);
        NeedSound(r.FailSound, hw);
        CheckTarget(name, f, r.PassFile, r.PassNode, r.PassView, hw);
        CheckTarget(name, f, r.FailFile, r.FailNode, r.FailView, hw);
      }
    }
  }

  void CheckPuzzle(const std::string& name, const LocationFile& f, const NodeRecord& n, const std::string& where) {
    if (n.Type > kLastNodeType)
      Find(where + ": node type " + std::to_string(n.Type) + " is not known; it plays as a plain node");
    const assets::PuzzleFiles files = assets::FilesOfPuzzle(n.Type);
    for (const char* p : files.pictures) NeedPicture(p, "puzzle picture", where);
    for (const char* sound : files.sounds) NeedSound(sound, where + ": its puzzle");
    const assets::PuzzleExit exit = assets::ExitOfPuzzle(n.Type);
    if (exit.node == 0) return;
    if (f.FindNode(exit.node) == nullptr)
      Find(where + ": its puzzle, once solved, leads to node " + std::to_string(exit.node) + ", which " + name +
           " lacks");
    else
      CheckView(name, exit.node, exit.view, where + ": its solved puzzle");
  }

  // Every full panorama should turn at one angular scale: a view that spans 68 degrees at one node and 180 at
  // the next makes rooms change size as the player walks.
  void AngularScale() {
    std::map<uint32_t, int> widths;
    for (const FullPanorama& p : full_) ++widths[p.width];
    if (widths.size() < 2) return;
    const uint32_t usual =
        std::max_element(widths.begin(), widths.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    for (const FullPanorama& p : full_)
      if (p.width != usual)
        Find(p.where + ": picture \"" + p.picture + "\" is " + std::to_string(p.width) +
             " columns around, the other full panoramas " + std::to_string(usual) + ": the view spans " +
             std::to_string(std::lround(1024.0 * 360.0 / p.width)) + " degrees here and " +
             std::to_string(std::lround(1024.0 * 360.0 / usual)) + " there");
  }

  void Reachability() {
    if (files_.find(kStartFile) == files_.end()) return;
    std::set<std::pair<std::string, uint32_t>> seen;
    std::deque<std::pair<std::string, uint32_t>> queue{{kStartFile, kStartNode}};
    while (!queue.empty()) {
      auto [file, node] = queue.front();
      queue.pop_front();
      auto it = files_.find(file);
      if (it == files_.end() || !seen.insert({file, node}).second) continue;
      const NodeEntry* n = it->second->FindNode(node);
      if (n == nullptr) continue;
      for (const auto& h : n->Hotspots()) {
        const HotspotRecord& r = *h->Record();
        queue.push_back({r.PassFile.empty() ? file : r.PassFile, r.PassNode});
        queue.push_back({r.FailFile.empty() ? file : r.FailFile, r.FailNode});
      }
      // Solved puzzles lead on by themselves.
      if (const uint32_t exit = assets::ExitOfPuzzle(n->Record()->Type).node; exit != 0) queue.push_back({file, exit});
    }
    for (const auto& [name, f] : files_)
      for (const auto& node : f->Nodes())
        if (!seen.count({name, node->Record()->NodeID}))
          Find(name + ": node " + std::to_string(node->Record()->NodeID) + ": cannot be reached from the start");
  }

  struct FullPanorama {
    std::string where, picture;
    uint32_t width;
  };
  std::vector<FullPanorama> full_;
  std::set<uint32_t> checkedBoards_;
  std::string dir_;
  CheckReport report_;
  std::map<std::string, std::unique_ptr<LocationFile>> files_;
  std::map<std::string, Picture> pictures_;
  std::map<std::string, std::string> sounds_;  // name -> why it cannot be played, empty when it can
};

}  // namespace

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
