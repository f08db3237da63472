#pragma once
// Writing the world's files: location files, DDS pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "content/LocationRecords.h"
#include "renderer/Surface.h"
#include "state/NodeTypes.h"
#include "system/Screen.h"

namespace world {

using velmora::NodeType;

// The plans below hold what the generator decides, in its own types and defaults; the file's layout is content's
// (content/LocationRecords.h), which the writer fills from them.
using FlagRule = velmora::FlagRuleRecord;
// A hotspot that passes only while `flag` holds `value`.
inline FlagRule IfFlag(uint32_t flag, uint32_t value) { return {velmora::FlagRuleKind::Test, flag, value}; }
// A hotspot that sets `flag` to `value` when it passes.
inline FlagRule SetFlag(uint32_t flag, uint32_t value) { return {velmora::FlagRuleKind::Assign, flag, value}; }

struct HotspotPlan {
  std::string passSound, failSound, passFile;
  uint32_t passNode = 0, passView = 512;
  std::string failFile;
  uint32_t failNode = 0, failView = 512;
  int left = 0, top = 0, bottom = 0, right = 0;
  uint32_t cursor = 3;
  uint32_t passDelay = 0, failDelay = 0;
  std::vector<FlagRule> rules;
};

// A looping animation painted into the node's picture (see velmora::AnimationRecord).
struct AnimationPlan {
  std::string frames;
  int left = 0, top = 0, width = 0, height = 0;
  uint32_t count = 0, columns = 0, rate = 0, loops = 1, flag = 0, value = 0;
};

struct NodePlan {
  std::string panorama;
  uint32_t id = 0;
  NodeType type = NodeType::Panorama;
  std::vector<HotspotPlan> hotspots;
  std::vector<AnimationPlan> animations;
};

struct LocationPlan {
  std::string fileName, ambientSound;
  std::vector<NodePlan> nodes;
};

bool WriteLocationFile(const std::string& dir, const LocationPlan& plan);
// Uncompressed 32-bit A8R8G8B8 .dds.
bool WriteDds(const std::string& path, const velmora::PixelBuffer& px);

}  // namespace world
