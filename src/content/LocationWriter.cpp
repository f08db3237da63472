/*
 * Builds a location file as a tree of objects in memory and turns it into text at the end. The Add
 * calls depend on their order: node_ and hotspot_ remember where the next child goes.
 */
#include "content/LocationWriter.h"

#include "content/LocationFile.h"
#include "content/RecordFields.h"

namespace velmora {

namespace {

const XTemplateRegistry& LocationRegistry() {
  static const XTemplateRegistry registry = [] {
    XTemplateRegistry r;
    // The header line makes the bare template declarations a text .X file that the registry can
    // parse.
    r.RegisterTemplates("xof 0303txt 0032\n" + LocationTemplatesText());
    return r;
  }();
  return registry;
}

template <class R>
const XTemplate& TemplateOf() {
  return *LocationRegistry().Find(RecordLayout<R>::kName);
}

template <class R>
XData* Append(XData& parent, const R& record, std::string name = "") {
  XChild child;
  child.data = MakeXData(TemplateOf<R>(), std::move(name), fields::Values(record));
  // The pointer is taken before the child moves into the parent's list; the move hands over
  // ownership, and the object itself stays where it is.
  XData* made = child.data.get();
  parent.children.push_back(std::move(child));
  return made;
}

}  // namespace

LocationWriter::LocationWriter(const LocationRecord& location)
    : root_(MakeXData(TemplateOf<LocationRecord>(), "", fields::Values(location))) {}

void LocationWriter::AddNode(const NodeRecord& node) {
  node_ = Append(*root_, node, "Node" + std::to_string(node.NodeID));
  // Forgets the previous node's hotspot, so that a rule added before this node's first hotspot is
  // ignored and does not land in the earlier node.
  hotspot_ = nullptr;
}

void LocationWriter::AddHotspot(const HotspotRecord& hotspot) {
  if (node_ != nullptr) hotspot_ = Append(*node_, hotspot);
}

void LocationWriter::AddRule(const FlagRuleRecord& rule) {
  if (hotspot_ != nullptr) Append(*hotspot_, rule);
}

void LocationWriter::AddAnimation(const AnimationRecord& animation) {
  if (node_ == nullptr) return;
  Append(*node_, animation);
  animated_ = true;
}

bool LocationWriter::WriteToString(std::string& text) const {
  XTextWriter writer;
  writer.AddTemplate(TemplateOf<LocationRecord>());
  writer.AddTemplate(TemplateOf<NodeRecord>());
  writer.AddTemplate(TemplateOf<HotspotRecord>());
  writer.AddTemplate(TemplateOf<FlagRuleRecord>());
  if (animated_) writer.AddTemplate(TemplateOf<AnimationRecord>());
  writer.AddObject(*root_);
  return writer.WriteToString(text);
}

}  // namespace velmora
