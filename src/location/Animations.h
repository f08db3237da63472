#pragma once
// A node's animations: frames pictures painted into the node's picture before the view draws it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/LocationFile.h"
#include "graphics/Pictures.h"
#include "panorama/PanoramaView.h"
#include "state/GameFlags.h"

namespace velmora {

class NodeAnimations {
 public:
  explicit NodeAnimations(RenderDevice* device) : device_(device) {}

  // The animations of `node` shown in `view` (its picture as it came); `where` names the place in messages
  // ("File.X: node 7: animation "). What the checker would name is refused with a word, never painted.
  void Load(const NodeEntry& node, PanoramaView* view, const std::string& where);
  void Clear() { animations_.clear(); }
  // Paints the frame each animation shows at `now` (counted from the first frame drawn at the node), where it
  // changed and can be seen; an animation whose flag says no shows the picture as it came.
  void Animate(PanoramaView* view, const GameFlags* flags, uint32_t now);
  size_t Count() const { return animations_.size(); }

 private:
  struct Animation {
    const AnimationRecord* record = nullptr;
    // One decode for every animation of the node naming the picture.
    std::shared_ptr<const SurfaceImage> frames;
    PixelBuffer background;  // the node's picture under the animation, as it came
    int32_t shown = -1;      // the frame painted now; -1 for the background
  };
  // A frames picture read once for the node, however many animations name it.
  struct Frames {
    std::shared_ptr<const SurfaceImage> image;  // null: unreadable or refused
    uint64_t bytes = 0;
    std::string refusal;
  };
  // Why the animation cannot be shown in a picture of that size, as the checker says it; empty when it can.
  static std::string Problems(const AnimationRecord& r, const PixelBuffer& picture);
  // Reads and decodes a frames picture within the node's budget, `held` bytes of which are taken.
  Frames Decode(const std::string& name, uint64_t& held) const;
  // The frames picture of `r`, decoded on first use; null (with a word) when it cannot be shown.
  std::shared_ptr<const SurfaceImage> FramesFor(const AnimationRecord& r, const std::string& where,
                                                std::map<std::string, Frames>& pictures, uint64_t& held) const;
  static int32_t FrameAt(const AnimationRecord& r, const GameFlags* flags, uint32_t since);
  static void Paint(const Animation& a, PixelBuffer& picture, int32_t frame);

  RenderDevice* device_;
  std::vector<std::unique_ptr<Animation>> animations_;
  uint32_t arrival_ = 0;  // the first frame drawn at the current node: its animations start there
  bool arrivalPending_ = false;
};

}  // namespace velmora
