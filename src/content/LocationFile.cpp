/*
 * Reads a location file into records and a tree of entries that point at them. Load parses the
 * text against the standard templates and goes down from each location object to its nodes,
 * hotspots and rules, telling the kinds apart by GUID. An object whose members do not fit its
 * layout is dropped with its children, while its siblings still load. Afterwards nodes are found
 * by id, and SelectNode moves the current one.
 */
#include "content/LocationFile.h"

#include "content/RecordFields.h"

namespace velmora {

namespace guids {
namespace {
template <class R>
Guid Of() {
  Guid g;
  Guid::Parse(RecordLayout<R>::kGuid, g);
  return g;
}
}  // namespace
// Inside this namespace the plain names mean these GUID constants, so the record types need
// velmora:: in front.
const Guid LocationRecord = Of<velmora::LocationRecord>();
const Guid NodeRecord = Of<velmora::NodeRecord>();
const Guid HotspotRecord = Of<velmora::HotspotRecord>();
const Guid FlagRuleRecord = Of<velmora::FlagRuleRecord>();
const Guid AnimationRecord = Of<velmora::AnimationRecord>();
}  // namespace guids

namespace {

const XTemplateRegistry& StandardRegistry() {
  static const XTemplateRegistry registry = [] {
    XTemplateRegistry r;
    r.RegisterTemplates(StandardTemplates());
    return r;
  }();
  return registry;
}

// The child objects of `data` that are records of `type`.
template <class Each>
void ForChildren(const XData& data, const Guid& type, Each each) {
  for (const XChild& child : data.children)
    if (child.data && child.data->type == type) each(*child.data);
}

}  // namespace

void LocationFile::Load(const char* fileName) {
  auto file = ReadXFromFile(fileName, StandardRegistry());
  if (!file) return;  // missing or unreadable: an empty tree
  // A parse error is only noted here: whatever objects the reader did deliver are still loaded
  // below, so a file can have both nodes and a read error.
  if (!file->ok) readError_ = file->error + " at byte " + std::to_string(file->errorOffset);
  for (const auto& object : file->objects) {
    if (!(object->type == guids::LocationRecord)) continue;
    LocationRecord record;
    if (!fields::Read(*object, record)) continue;
    locationRecords_.push_back(std::move(record));
    // With several location objects in a file the last one read becomes the header, while the
    // nodes of all of them gather in one list.
    header_ = &locationRecords_.back();
    ForChildren(*object, guids::NodeRecord, [this](const XData& d) { ReadNode(d); });
  }
}

void LocationFile::ReadNode(const XData& data) {
  NodeRecord record;
  if (!fields::Read(data, record)) return;
  // The record is stored before its entry is made, because the entry keeps a pointer to it. A
  // deque leaves its elements in place when it grows at the end; a vector could move them and
  // leave the earlier entries' pointers dangling.
  nodeRecords_.push_back(std::move(record));
  auto node = std::make_unique<NodeEntry>(&nodeRecords_.back());
  // Hotspots and animations keep their own order; the two kinds may interleave in the file.
  for (const XChild& child : data.children) {
    if (!child.data) continue;
    if (child.data->type == guids::HotspotRecord) {
      if (auto h = ReadHotspot(*child.data)) node->AddHotspot(std::move(h));
    } else if (child.data->type == guids::AnimationRecord) {
      if (const AnimationRecord* a = ReadAnimation(*child.data)) node->AddAnimation(a);
    }
  }
  nodes_.push_back(std::move(node));
}

std::unique_ptr<HotspotEntry> LocationFile::ReadHotspot(const XData& data) {
  HotspotRecord r;
  if (!fields::Read(data, r)) return nullptr;
  hotspotRecords_.push_back(std::move(r));
  auto hotspot = std::make_unique<HotspotEntry>(&hotspotRecords_.back());
  ForChildren(data, guids::FlagRuleRecord, [&](const XData& d) {
    FlagRuleRecord rule;
    // A rule that cannot be read is left out alone; the hotspot stays, with its other rules.
    if (!fields::Read(d, rule)) return;
    ruleRecords_.push_back(rule);
    hotspot->AddRule(&ruleRecords_.back());
  });
  return hotspot;
}

const AnimationRecord* LocationFile::ReadAnimation(const XData& data) {
  AnimationRecord a;
  if (!fields::Read(data, a)) return nullptr;
  animationRecords_.push_back(std::move(a));
  return &animationRecords_.back();
}

NodeEntry* LocationFile::FindNode(uint32_t nodeId) const {
  // When two nodes share an id, the one read first is found.
  for (const auto& n : nodes_)
    if (n->Record()->NodeID == nodeId) return n.get();
  return nullptr;
}

NodeEntry* LocationFile::SelectNode(uint32_t nodeId) {
  NodeEntry* n = FindNode(nodeId);
  // An unknown id returns null and leaves the current node as it was.
  if (n != nullptr) current_ = n;
  return n;
}

const std::string& LocationTemplatesText() {
  static const std::string kText = [] {
    std::string text;
    fields::AppendTemplate<LocationRecord>(text);
    for (void (*append)(std::string&) :
         {fields::AppendTemplate<NodeRecord>, fields::AppendTemplate<HotspotRecord>,
          fields::AppendTemplate<FlagRuleRecord>, fields::AppendTemplate<AnimationRecord>}) {
      text += "\n";
      append(text);
    }
    return text;
  }();
  return kText;
}

}  // namespace velmora
