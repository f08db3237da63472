/*
 * Loads the location files of a world folder and collects, as lines of text, what is broken in
 * them. Run opens the files by name, checks each node's picture, hotspots, sounds and targets,
 * then walks the links from the start node to find nodes nothing leads to. Files, pictures and
 * sounds are kept in maps by name, so one used in many places is normally read once but reported
 * at each place. The walk looks files up without opening them, so it has to come after the checks,
 * which open link targets.
 */
#include "WorldCheck.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "location/LocationFile.h"
#include "platform/ContentCheck.h"
#include "platform/Picture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A .wav the game can play: the game's own check of the file, before the mixer sees it.
bool ReadableWav(const std::string& path) {
  // The reason CheckWav gives is dropped; callers report missing and unreadable sounds in the same
  // words.
  std::vector<uint8_t> b;
  std::string why;
  return ReadWholeFile(path.c_str(), b) && CheckWav(b.data(), b.size(), why);
}

// The size stays 0 x 0 unless the picture was readable, so test readable before comparing against
// it.
struct Picture {
  bool readable = false;
  uint32_t width = 0, height = 0;
};

class Checker {
 public:
  explicit Checker(std::string dir) : dir_(std::move(dir)) {}

  CheckReport Run() {
    std::error_code ec;
    std::vector<std::string> names;
    // The error_code forms do not throw: a folder that cannot be listed gives no names, and the
    // missing start file is then reported.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (ext == ".X" || ext == ".x") names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting gives the findings from opening the files a
    // repeatable order.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) Open(n);
    if (files_.find("AncientRoom.X") == files_.end()) Find("the start location file \"AncientRoom.X\" is missing");
    // CheckFile may add to files_ through CheckTarget and Open. Inserting into a std::map leaves
    // this loop's iterator valid, which a vector or a hash map would not promise.
    for (const auto& [name, file] : files_) CheckFile(name, *file);
    Reachability();
    for (const char* p : {"Cursor_Neutral.dds", "Cursor_Left.dds", "Cursor_Right.dds", "Cursor_Forward.dds",
                          "Cursor_Peg.dds", "Cursor_Backwards.dds", "Open_Main_cold.dds", "Open_Main_Hot.dds",
                          "Save_Main_Cold.dds", "Save_Main_Hot.dds", "About_cold.dds", "About_hot.dds", "Exit_Cold.dds",
                          "Exit_Hot.dds", "Save.loc", "Load.loc", "exit.loc", "about.loc", "slot.dds"})
      NeedPicture(p, "interface picture");
    // Counted last, so files opened as link targets are included.
    report_.locationFiles = static_cast<int>(files_.size());
    return report_;
  }

 private:
  void Find(const std::string& what) { report_.findings.push_back(what); }

  // Returns the cached file or loads it. The map owns the file, and the pointer stays valid as
  // more are added. A name that fails gets null and no entry, so the next call tries it again;
  // findings about a file's content come once, on its first load.
  LocationFile* Open(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second.get();
    if (!fs::exists(Path(name))) return nullptr;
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

  // Unreadable pictures are cached too. The reference points into a std::map, so it stays valid
  // while others are added; CheckFile holds one across its calls to PuzzlePictures.
  const Picture& PictureInfo(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second;
    Picture p;
    ImageInfo info;
    PixelBuffer px;
    if (Succeeded(LoadPictureFromFile(Path(name).c_str(), info, px))) p = {true, info.width, info.height};
    return pictures_[name] = p;
  }

  void NeedPicture(const std::string& name, const std::string& what, const std::string& where = "") {
    if (!PictureInfo(name).readable)
      Find((where.empty() ? std::string() : where + ": ") + what + " \"" + name + "\" is missing or unreadable");
  }

  void NeedSound(const std::string& name, const std::string& where) {
    // An empty name means no sound is asked for, which is no fault in the content.
    if (name.empty()) return;
    auto it = sounds_.find(name);
    if (it == sounds_.end()) it = sounds_.emplace(name, ReadableWav(Path(name))).first;
    if (!it->second) Find(where + ": sound \"" + name + "\" is missing or unreadable");
  }

  void CheckTarget(const std::string& file, const LocationFile& here, const std::string& targetFile, uint32_t node,
                   const std::string& where) {
    // An empty file name means the link stays in the same file, so the node is looked up here.
    if (targetFile.empty()) {
      if (here.FindNode(node) == nullptr)
        Find(where + ": leads to node " + std::to_string(node) + ", which " + file + " lacks");
      return;
    }
    LocationFile* target = Open(targetFile);
    if (target == nullptr) {
      Find(where + ": leads to \"" + targetFile + "\", which is missing or not a location file");
    } else if (target->FindNode(node) == nullptr) {
      Find(where + ": leads to node " + std::to_string(node) + " of " + targetFile + ", which has no such node");
    }
  }

  void CheckFile(const std::string& name, const LocationFile& f) {
    // Header() is not null here, because Open keeps no file without one.
    NeedSound(f.Header()->AmbientSound, name);
    for (const auto& node : f.Nodes()) {
      ++report_.nodes;
      const NodeRecord& n = *node->Record();
      const std::string where = name + ": node " + std::to_string(n.NodeID);
      const Picture& pano = PictureInfo(n.Panorama);
      // Reports the first problem alone: a 1024 x 768 picture is named for its height and not also
      // for its width.
      if (!pano.readable)
        Find(where + ": picture \"" + n.Panorama + "\" is missing or unreadable");
      else if (pano.height < 770)
        Find(where + ": picture \"" + n.Panorama + "\" is " + std::to_string(pano.height) +
             " rows tall; 770 are needed");
      else if (pano.width < 1025)
        Find(where + ": picture \"" + n.Panorama + "\" is " + std::to_string(pano.width) +
             " wide, too narrow for the view");
      PuzzlePictures(n.Type, where);
      int index = 0;
      for (const auto& h : node->Hotspots()) {
        const HotspotRecord& r = *h->Record();
        const std::string hw = where + ": hotspot " + std::to_string(++index);
        // The edges are inclusive: Left equal to Right is one column wide, and in a picture 2048
        // wide the largest Right is 2047.
        if (r.Left > r.Right || r.Top > r.Bottom) Find(hw + ": its rectangle is empty");
        if (pano.readable && (r.Right >= pano.width || r.Bottom >= pano.height))
          Find(hw + ": its rectangle reaches outside the " + std::to_string(pano.width) + " x " +
               std::to_string(pano.height) + " picture");
        if (r.Cursor > 5) Find(hw + ": cursor " + std::to_string(r.Cursor) + " does not exist");
        NeedSound(r.PassSound, hw);
        NeedSound(r.FailSound, hw);
        CheckTarget(name, f, r.PassFile, r.PassNode, hw);
        CheckTarget(name, f, r.FailFile, r.FailNode, hw);
      }
    }
  }

  // Lists the pictures a node's type needs besides its panorama: type 2 asks for
  // dial_number_00.dds to dial_number_09.dds and the highlight. Types not listed here add none.
  void PuzzlePictures(uint32_t type, const std::string& where) {
    std::vector<std::string> need;
    switch (type) {
      case 2:
        for (int d = 0; d < 10; ++d) need.push_back("dial_number_0" + std::to_string(d) + ".dds");
        need.push_back("dial_highlight.dds");
        break;
      case 3: need = {"peg.dds"}; break;
      case 4:
        need = {"0q.dds", "01.dds", "02.dds", "03.dds", "04.dds", "05.dds"};
        for (int s = 0; s <= 4; ++s) need.push_back("Number_0" + std::to_string(s) + ".dds");
        break;
      case 5: need = {"counter.dds", "highlight.dds"}; break;
      case 6: need = {"MemorySquare.dds"}; break;
      default: break;
    }
    for (const std::string& p : need) NeedPicture(p, "puzzle picture", where);
  }

  void Reachability() {
    // Without the start file every node would be reported as unreachable, and its absence is
    // already a finding.
    if (files_.find("AncientRoom.X") == files_.end()) return;
    std::set<std::pair<std::string, uint32_t>> seen;
    std::deque<std::pair<std::string, uint32_t>> queue{{"AncientRoom.X", 7}};
    while (!queue.empty()) {
      auto [file, node] = queue.front();
      // Copied out of the queue, since pop_front destroys the element.
      queue.pop_front();
      auto it = files_.find(file);
      // A node may be queued many times but is expanded once, on its first visit, which ends the
      // walk even when links form a loop.
      if (it == files_.end() || !seen.insert({file, node}).second) continue;
      const NodeEntry* n = it->second->FindNode(node);
      if (n == nullptr) continue;
      for (const auto& h : n->Hotspots()) {
        const HotspotRecord& r = *h->Record();
        // Pass and fail links are both followed, so a node reached only by failing still counts as
        // reachable.
        queue.push_back({r.PassFile.empty() ? file : r.PassFile, r.PassNode});
        queue.push_back({r.FailFile.empty() ? file : r.FailFile, r.FailNode});
      }
      // Solved puzzles lead on by themselves.
      const uint32_t type = n->Record()->Type;
      // These follow-on nodes are in the puzzle's own file: type 2 leads to node 3, types 4 to 6
      // to node 6. Type 3 adds nothing here.
      if (type == 2) queue.push_back({file, 3});
      if (type >= 4 && type <= 6) queue.push_back({file, 6});
    }
    for (const auto& [name, f] : files_)
      for (const auto& node : f->Nodes())
        if (!seen.count({name, node->Record()->NodeID}))
          Find(name + ": node " + std::to_string(node->Record()->NodeID) + ": cannot be reached from the start");
  }

  std::string dir_;
  CheckReport report_;
  std::map<std::string, std::unique_ptr<LocationFile>> files_;
  std::map<std::string, Picture> pictures_;
  std::map<std::string, bool> sounds_;
};

}  // namespace

CheckReport CheckWorld(const std::string& dir) { return Checker(dir).Run(); }

}  // namespace velmora
