/*
 * Turns the objects of an X file into typed records and a tree of nodes with their hotspots, rules
 * and animations. Load goes through the locations, ReadNode through a node's children and
 * ReadHotspot through a hotspot's rules. Each reads its block with BlockReader, stores the record
 * in a container of the LocationFile and builds the entry from a pointer to it. A block of another
 * type or shape is passed over and reading goes on with the next. FindNode and SelectNode then
 * look nodes up by their number.
 */
#include "content/LocationFile.h"

namespace velmora {

namespace guids {
namespace {
Guid Make(const char* s) {
  Guid g;
  Guid::Parse(s, g);
  return g;
}
}  // namespace
// These have to agree with the GUIDs in LocationTemplatesText: objects are told apart by GUID, not
// by template name.
const Guid LocationRecord = Make("EF7E3B04-E341-4AE8-B675-1F51BA772065");
const Guid NodeRecord = Make("219C691A-B8A4-4242-9508-10CEC2282912");
const Guid HotspotRecord = Make("8A9A1605-B656-416A-8A9D-F20589E126B8");
const Guid FlagRuleRecord = Make("F9DE90C7-6821-4220-AF6A-36A6A559C22C");
const Guid AnimationRecord = Make("3C5E8A21-7B44-4F0E-9A61-D2B7C4E85F13");
}  // namespace guids

namespace {

const XTemplateRegistry& StandardRegistry() {
  // Built on the first call and shared by later loads. Being local, it does not depend on the
  // order in which static objects of other source files are set up.
  static const XTemplateRegistry registry = [] {
    XTemplateRegistry r;
    r.RegisterTemplates(StandardTemplates());
    return r;
  }();
  return registry;
}

// Reads a block whose members are 32-bit DWORDs and strings, in order; false when the block has another shape,
// which counts as data that cannot be fetched.
class BlockReader {
 public:
  explicit BlockReader(const XData& d) : d_(d) {}
  BlockReader& Dword(uint32_t& out) {
    // Exactly one element is asked for, so an array is not taken for its first value. After the
    // first mismatch later reads leave their targets alone, so a caller can chain them all and
    // test Ok once at the end.
    if (ok_ && !(d_.ElementCount(i_) == 1 && d_.GetDWord(i_, out))) ok_ = false;
    ++i_;
    return *this;
  }
  BlockReader& String(std::string& out) {
    const char* s = nullptr;
    if (ok_ && !(d_.ElementCount(i_) == 1 && d_.GetString(i_, s))) ok_ = false;
    if (ok_) out = s;
    ++i_;
    return *this;
  }
  bool Ok() const { return ok_; }

 private:
  const XData& d_;
  int i_ = 0;
  bool ok_ = true;
};

}  // namespace

void LocationFile::Load(const char* fileName) {
  auto file = ReadXFromFile(fileName, StandardRegistry());
  if (!file) return;  // missing or unreadable: an empty tree
  // An error does not end the load: it is noted, and the objects the reader did deliver are still
  // used.
  if (!file->ok) readError_ = file->error + " at byte " + std::to_string(file->errorOffset);
  for (const auto& object : file->objects) {
    if (!(object->type == guids::LocationRecord)) continue;
    LocationRecord record;
    // A location of the wrong shape is skipped together with all its nodes, as its children are
    // only visited below.
    if (!BlockReader(*object).String(record.FileName).String(record.AmbientSound).Ok()) continue;
    locationRecords_.push_back(std::move(record));
    // Points into locationRecords_, so that container must not move its elements as it grows, as a
    // std::vector would; the other record containers are pointed into in the same way. With
    // several locations in a file, the last one read becomes the header.
    header_ = &locationRecords_.back();
    for (const XChild& child : object->children)
      if (child.data && child.data->type == guids::NodeRecord) ReadNode(*child.data);
  }
}

void LocationFile::ReadNode(const XData& data) {
  NodeRecord record;
  if (!BlockReader(data).String(record.Panorama).Dword(record.NodeID).Dword(record.Type).Ok()) return;
  nodeRecords_.push_back(std::move(record));
  auto node = std::make_unique<NodeEntry>(&nodeRecords_.back());
  for (const XChild& child : data.children) {
    // ReadHotspot gives null for a hotspot of the wrong shape; only that hotspot is lost, and the
    // node keeps its others.
    if (child.data && child.data->type == guids::HotspotRecord)
      if (auto h = ReadHotspot(*child.data)) node->AddHotspot(std::move(h));
    if (child.data && child.data->type == guids::AnimationRecord) {
      AnimationRecord a;
      BlockReader reader(*child.data);
      reader.String(a.Frames).Dword(a.Left).Dword(a.Top).Dword(a.Width).Dword(a.Height).Dword(a.Count);
      reader.Dword(a.Columns).Dword(a.Rate).Dword(a.Loops).Dword(a.Flag).Dword(a.Value);
      // Tested before the record is stored, so a half-filled animation does not reach the node.
      if (!reader.Ok()) continue;
      animationRecords_.push_back(std::move(a));
      node->AddAnimation(&animationRecords_.back());
    }
  }
  nodes_.push_back(std::move(node));
}

std::unique_ptr<HotspotEntry> LocationFile::ReadHotspot(const XData& data) {
  HotspotRecord r;
  BlockReader reader(data);
  // The calls must follow the order of the template's members. Note that Bottom comes before Right
  // here: both are DWORDs, so swapping them would still pass the shape check and silently give a
  // wrong rectangle.
  reader.Dword(r.Tag).String(r.PassSound).String(r.FailSound).String(r.PassFile).Dword(r.PassNode).Dword(r.PassView);
  reader.String(r.FailFile).Dword(r.FailNode).Dword(r.FailView).Dword(r.Left).Dword(r.Top).Dword(r.Bottom);
  reader.Dword(r.Right).Dword(r.Cursor).Dword(r.PassDelay).Dword(r.FailDelay);
  if (!reader.Ok()) return nullptr;
  hotspotRecords_.push_back(std::move(r));
  auto hotspot = std::make_unique<HotspotEntry>(&hotspotRecords_.back());
  for (const XChild& child : data.children) {
    if (!child.data || !(child.data->type == guids::FlagRuleRecord)) continue;
    FlagRuleRecord rule;
    // A rule of the wrong shape is left out, while the hotspot stays with the rules that could be
    // read.
    if (!BlockReader(*child.data).Dword(rule.Kind).Dword(rule.Flag).Dword(rule.Value).Ok()) continue;
    ruleRecords_.push_back(rule);
    hotspot->AddRule(&ruleRecords_.back());
  }
  return hotspot;
}

// Searches in the order of reading, so when two nodes share a number the first one is found.
NodeEntry* LocationFile::FindNode(uint32_t nodeId) const {
  for (const auto& n : nodes_)
    if (n->Record()->NodeID == nodeId) return n.get();
  return nullptr;
}

NodeEntry* LocationFile::SelectNode(uint32_t nodeId) {
  NodeEntry* n = FindNode(nodeId);
  // An unknown number leaves the current node as it was; the caller learns of it from the null
  // result.
  if (n != nullptr) current_ = n;
  return n;
}

const std::string& LocationTemplatesText() {
  // Members stand in the order in which BlockReader reads them, so a change here needs the same
  // change in the read calls. In the X format "[...]" marks a template open to child objects:
  // locations, nodes and hotspots have children, rules and animations do not.
  static const std::string kText = R"(template LocationRecord {
 <EF7E3B04-E341-4AE8-B675-1F51BA772065>
 STRING FileName;
 STRING AmbientSound;
 [...]
}

template NodeRecord {
 <219C691A-B8A4-4242-9508-10CEC2282912>
 STRING Panorama;
 DWORD NodeID;
 DWORD Type;
 [...]
}

template HotspotRecord {
 <8A9A1605-B656-416A-8A9D-F20589E126B8>
 DWORD Tag;
 STRING PassSound;
 STRING FailSound;
 STRING PassFile;
 DWORD PassNode;
 DWORD PassView;
 STRING FailFile;
 DWORD FailNode;
 DWORD FailView;
 DWORD Left;
 DWORD Top;
 DWORD Bottom;
 DWORD Right;
 DWORD Cursor;
 DWORD PassDelay;
 DWORD FailDelay;
 [...]
}

template FlagRuleRecord {
 <F9DE90C7-6821-4220-AF6A-36A6A559C22C>
 DWORD Kind;
 DWORD Flag;
 DWORD Value;
}

template AnimationRecord {
 <3C5E8A21-7B44-4F0E-9A61-D2B7C4E85F13>
 STRING Frames;
 DWORD Left;
 DWORD Top;
 DWORD Width;
 DWORD Height;
 DWORD Count;
 DWORD Columns;
 DWORD Rate;
 DWORD Loops;
 DWORD Flag;
 DWORD Value;
}
)";
  return kText;
}

}  // namespace velmora
