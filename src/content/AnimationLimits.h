#pragma once
// The bounds an animation record keeps and the memory a node's animations may take, for the game (which skips what
// passes them, saying why) and velmora-check (which names it) alike.
#include <cstdint>
#include <string>
#include <vector>

#include "content/LocationFile.h"

namespace velmora {

inline constexpr uint32_t kMaxAnimationRate = 60;      // frames a second
inline constexpr uint32_t kMaxAnimationFrames = 1024;  // Count, and Columns
inline constexpr uint32_t kMaxAnimationSide = 4096;    // a frame's Width and Height
inline constexpr uint32_t kMaxAnimationPlace = 65535;  // Left and Top: past any picture the game reads
// The decoded frames pictures (4 bytes a pixel) a node's animations may hold together, each picture once however
// many animations name it; an animation whose picture would pass it is skipped, its picture never decoded.
inline constexpr uint64_t kAnimationFramesBudget = uint64_t{256} << 20;

// The rows of frames the record's picture holds, counted where Count + Columns cannot wrap.
uint64_t AnimationFrameRows(const AnimationRecord& a);
// Why the record cannot play, from its fields alone; empty when they are within the bounds.
std::vector<std::string> AnimationFieldProblems(const AnimationRecord& a);

inline uint64_t DecodedFramesBytes(uint32_t width, uint32_t height) { return uint64_t{width} * height * 4; }
// Why an animation is skipped whose picture `frames`, `bytes` decoded, does not fit beside the `held` bytes of the
// node's earlier animations.
std::string FramesPastBudget(const std::string& frames, uint64_t bytes, uint64_t held);

}  // namespace velmora
