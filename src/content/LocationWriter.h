#pragma once
// Writes a location file as the game reads it (text .X), record by record in file order: the location, then each
// node followed by its hotspots (each followed by its flag rules) and its animations.
#include <string>

#include "content/LocationRecords.h"
#include "xformat/XFile.h"

namespace velmora {

class LocationWriter {
 public:
  explicit LocationWriter(const LocationRecord& location);
  // Named "Node<id>" in the file, for a reader's eyes; the game goes by the record's id.
  void AddNode(const NodeRecord& node);
  // Into the node added last; ignored before any node.
  void AddHotspot(const HotspotRecord& hotspot);
  // Into the hotspot added last; ignored before any hotspot.
  void AddRule(const FlagRuleRecord& rule);
  // Into the node added last; ignored before any node.
  void AddAnimation(const AnimationRecord& animation);
  // False (and nothing written) when a string cannot be written, such as one holding a double quote.
  bool WriteToString(std::string& text) const;

 private:
  XDataPtr root_;
  XData* node_ = nullptr;
  XData* hotspot_ = nullptr;
  bool animated_ = false;  // a file without animations declares no template for them
};

}  // namespace velmora
