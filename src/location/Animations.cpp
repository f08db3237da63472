/*
 * Plays a node's animations by painting their frames into the pixels of the node's picture. Load
 * checks each record against the picture, decodes the frames pictures within a shared budget and
 * saves the pixels under each rectangle. Animate then works out which frame is due from the time
 * since arrival and a game flag, and Paint restores the saved pixels before blending that frame
 * over them. Load must see the picture before anything is painted into it, or the saved pixels
 * would hold an old frame.
 */
#include "location/Animations.h"

#include <algorithm>
#include <cstring>

#include "content/AnimationLimits.h"
#include "graphics/Blend.h"
#include "renderer/BlendKernels.h"
#include "system/Diagnostics.h"
#include "system/Files.h"

namespace velmora {

std::string NodeAnimations::Problems(const AnimationRecord& r, const PixelBuffer& picture) {
  std::vector<std::string> problems = AnimationFieldProblems(r);
  // The sums are made in 64 bits: in 32 bits a Left of 4294967295 with a Width of 2 would wrap to
  // 1 and pass as inside.
  if (uint64_t{r.Left} + r.Width > picture.Width() || uint64_t{r.Top} + r.Height > picture.Height())
    problems.push_back("its rectangle leaves the " + std::to_string(picture.Width()) + " x " +
                       std::to_string(picture.Height()) + " picture");
  if (problems.empty()) return "";
  std::string why = problems[0];
  for (size_t i = 1; i < problems.size(); ++i) why += "; " + problems[i];
  return why;
}

NodeAnimations::Frames NodeAnimations::Decode(const std::string& name, uint64_t& held) const {
  Frames f;
  std::vector<uint8_t> bytes;
  ImageInfo info;
  // A failed read comes back with neither image nor refusal, which FramesFor reports as
  // unreadable.
  if (!ReadWholeFile(name.c_str(), bytes) || !GetImageInfoFromMemory(bytes, info)) return f;
  f.bytes = DecodedFramesBytes(info.width, info.height);
  // One that would pass the budget is refused from its header, never decoded.
  if (held + f.bytes > kAnimationFramesBudget) {
    f.refusal = FramesPastBudget(name, f.bytes, held);
    return f;
  }
  DecodedPicture decoded{info, {}};
  std::string why;
  auto image = std::make_shared<SurfaceImage>(device_);
  if (LoadPictureFromMemory(bytes, decoded.info, decoded.pixels, &why) && image->Adopt(std::move(decoded))) {
    f.image = std::move(image);
    // Only a picture that was decoded and adopted takes from the budget, so a smaller one may
    // still fit after a refusal.
    held += f.bytes;
  } else if (!why.empty()) {
    ReportRefusedOnce("picture", name, why);
  }
  return f;
}

std::shared_ptr<const SurfaceImage> NodeAnimations::FramesFor(const AnimationRecord& r, const std::string& where,
                                                              std::map<std::string, Frames>& pictures,
                                                              uint64_t& held) const {
  auto [it, fresh] = pictures.try_emplace(r.Frames);
  // Failures stay in the map too, so a picture named by several animations is read once per Load.
  if (fresh) it->second = Decode(r.Frames, held);
  const Frames& f = it->second;
  if (!f.refusal.empty()) {
    ReportRefusedOnce("animation", r.Frames, where + f.refusal);
    return nullptr;
  }
  // Checked for each record, since two may cut the same picture differently: 4 columns of frames
  // 100 wide need a picture at least 400 wide.
  if (!f.image || uint64_t{f.image->Width()} < uint64_t{r.Columns} * r.Width ||
      uint64_t{f.image->Height()} < AnimationFrameRows(r) * r.Height) {
    ReportUnreadableOnce("animation", r.Frames);
    return nullptr;
  }
  return f.image;
}

void NodeAnimations::Load(const NodeEntry& node, PanoramaView* view, const std::string& where) {
  animations_.clear();
  arrivalPending_ = true;
  PixelBuffer* picture = view ? view->PicturePixels() : nullptr;
  if (picture == nullptr) return;
  // The node's frames together stay within its budget.
  std::map<std::string, Frames> pictures;
  uint64_t held = 0;
  int index = 0;
  for (const AnimationRecord* r : node.Animations()) {
    // What the checker names is skipped here, so a faulty animation never paints outside its place.
    const std::string aw = where + std::to_string(++index) + ": ";
    if (const std::string why = Problems(*r, *picture); !why.empty()) {
      ReportRefusedOnce("animation", r->Frames, aw + why);
      continue;
    }
    if (!NameStaysInFolderOrSay(r->Frames, "animation")) continue;
    std::shared_ptr<const SurfaceImage> frames = FramesFor(*r, aw, pictures, held);
    if (!frames) continue;
    auto a = std::make_unique<Animation>();
    // The record is borrowed from the node, so the animations must be cleared before the node's
    // file goes.
    a->record = r;
    a->frames = std::move(frames);
    a->background = PixelBuffer(r->Width, r->Height);
    for (uint32_t y = 0; y < r->Height; ++y)
      std::memcpy(a->background.Row(y), picture->Row(r->Top + y) + r->Left, size_t{r->Width} * 4);
    animations_.push_back(std::move(a));
  }
}

// Gives the frame due `since` milliseconds after arrival, or -1 when the flag is missing or holds
// another value; a Flag of 0 sets no condition. With Rate 12 and Count 8, 1000 ms gives step 12: a
// looping animation shows 12 % 8 = 4, any other stays on its last frame, 7. Count must not be 0.
int32_t NodeAnimations::FrameAt(const AnimationRecord& r, const GameFlags* flags, uint32_t since) {
  const GameFlag* flag = r.Flag != 0 && flags ? flags->Find(r.Flag) : nullptr;
  if (r.Flag != 0 && (flag == nullptr || flag->value != r.Value)) return -1;
  const uint64_t step = uint64_t{since} * r.Rate / 1000;
  return static_cast<int32_t>(r.Loops != 0 ? step % r.Count : std::min<uint64_t>(step, r.Count - 1));
}

void NodeAnimations::Paint(const Animation& a, PixelBuffer& picture, int32_t frame) {
  const AnimationRecord& r = *a.record;
  const PixelBuffer& frames = a.frames->GetSurface()->Pixels();
  // Frames lie row by row: with 4 columns of 100 x 80 frames, frame 6 is in column 2 of row 1 and
  // starts at 200, 80.
  const uint32_t fx = frame < 0 ? 0 : static_cast<uint32_t>(frame) % r.Columns * r.Width;
  const uint32_t fy = frame < 0 ? 0 : static_cast<uint32_t>(frame) / r.Columns * r.Height;
  for (uint32_t y = 0; y < r.Height; ++y) {
    // The frame over the picture as it came, by the frame's alpha (or the picture alone while the flag says no).
    uint32_t* out = picture.Row(r.Top + y) + r.Left;
    std::memcpy(out, a.background.Row(y), size_t{r.Width} * 4);
    if (frame >= 0) blend::OverSpan(out, frames.Row(fy + y) + fx, static_cast<int>(r.Width));
  }
}

void NodeAnimations::Animate(PanoramaView* view, const GameFlags* flags, uint32_t now) {
  PixelBuffer* picture = view ? view->PicturePixels() : nullptr;
  if (picture == nullptr || animations_.empty()) return;
  if (arrivalPending_) {  // the first frame drawn at the node shows each animation's first frame
    arrivalPending_ = false;
    arrival_ = now;
  }
  for (const auto& a : animations_) {
    const AnimationRecord& r = *a->record;
    const int32_t frame = FrameAt(r, flags, now - arrival_);
    const int32_t left = static_cast<int32_t>(r.Left), right = static_cast<int32_t>(r.Left + r.Width) - 1;
    // Out of sight it waits: painted once it comes into view.
    if (frame == a->shown || !view->ShowsColumns(left, right)) continue;
    a->shown = frame;
    Paint(*a, *picture, frame);
    view->PictureChanged(left, static_cast<int32_t>(r.Top), right, static_cast<int32_t>(r.Top + r.Height) - 1);
  }
}

}  // namespace velmora
