#pragma once
// A location file read into its four-level tree: location, nodes, hotspots, flag rules (and a node's animations).
// Records are plain structs filled once at load and owned by the file; entries point at them.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "content/LocationRecords.h"
#include "system/Types.h"
#include "xformat/XFile.h"

namespace velmora {

struct FlagRuleEntry {
  const FlagRuleRecord* record;
};

class HotspotEntry {
 public:
  explicit HotspotEntry(const HotspotRecord* record) : record_(record) {}
  const HotspotRecord* Record() const { return record_; }
  const std::vector<FlagRuleEntry>& Rules() const { return rules_; }
  void AddRule(const FlagRuleRecord* rule) { rules_.push_back({rule}); }

 private:
  const HotspotRecord* record_;  // never owned: the file's, or a puzzle's or screen's
  std::vector<FlagRuleEntry> rules_;
};

class NodeEntry {
 public:
  explicit NodeEntry(const NodeRecord* record) : record_(record) {}
  const NodeRecord* Record() const { return record_; }
  const std::vector<std::unique_ptr<HotspotEntry>>& Hotspots() const { return hotspots_; }
  void AddHotspot(std::unique_ptr<HotspotEntry> h) { hotspots_.push_back(std::move(h)); }
  const std::vector<const AnimationRecord*>& Animations() const { return animations_; }
  void AddAnimation(const AnimationRecord* a) { animations_.push_back(a); }

 private:
  const NodeRecord* record_;
  std::vector<const AnimationRecord*> animations_;
  std::vector<std::unique_ptr<HotspotEntry>> hotspots_;
};

namespace guids {
extern const Guid LocationRecord, NodeRecord, HotspotRecord, FlagRuleRecord, AnimationRecord;
}

class LocationFile {
 public:
  void Load(const char* fileName);
  const LocationRecord* Header() const { return header_; }
  NodeEntry* CurrentNode() const { return current_; }
  NodeEntry* FindNode(uint32_t nodeId) const;
  NodeEntry* SelectNode(uint32_t nodeId);
  const std::vector<std::unique_ptr<NodeEntry>>& Nodes() const { return nodes_; }
  // Where reading stopped early, for content authors' tools; empty when the file read completely.
  const std::string& ReadError() const { return readError_; }

 private:
  void ReadNode(const XData& data);
  std::unique_ptr<HotspotEntry> ReadHotspot(const XData& data);
  const AnimationRecord* ReadAnimation(const XData& data);

  std::deque<LocationRecord> locationRecords_;
  std::deque<NodeRecord> nodeRecords_;
  std::deque<HotspotRecord> hotspotRecords_;
  std::deque<FlagRuleRecord> ruleRecords_;
  std::deque<AnimationRecord> animationRecords_;
  const LocationRecord* header_ = nullptr;
  std::vector<std::unique_ptr<NodeEntry>> nodes_;
  NodeEntry* current_ = nullptr;
  std::string readError_;
};

// The templates the game's location files declare, with their GUIDs, in the layouts' order; for writers of location
// files.
const std::string& LocationTemplatesText();

}  // namespace velmora
