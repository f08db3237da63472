// The pointer, composited over the finished frame as the hardware cursor would be.
#include "renderer/RenderDevice.h"

namespace velmora {

bool RenderDevice::SetCursorProperties(uint32_t hotspotX, uint32_t hotspotY, const Surface* image, const Rect* drawn) {
  if (image == nullptr) return false;
  // Only the pointer is kept, so the image must outlive its use as the cursor.
  cursorImage_ = image;
  cursorDrawn_ = drawn ? *drawn : OpaqueBounds(image->Pixels());
  cursorHotX_ = hotspotX;
  cursorHotY_ = hotspotY;
  return true;
}

void RenderDevice::SetCursorPosition(int32_t x, int32_t y) {
  cursorX_ = x;
  cursorY_ = y;
}

bool RenderDevice::ShowCursor(bool show) {
  bool was = cursorShown_;
  cursorShown_ = show;
  return was;
}

// DrawTexture blends by the device's current state, so source-alpha over is set for this one draw
// and the caller's settings are put back afterwards.
void RenderDevice::CompositeCursor() {
  if (!cursorShown_ || cursorImage_ == nullptr) return;
  const bool saved = alphaBlend_;
  const Blend sb = srcBlend_, db = destBlend_;
  alphaBlend_ = true;
  srcBlend_ = Blend::SrcAlpha;
  destBlend_ = Blend::InvSrcAlpha;
  // With the pointer at 100, a hotspot of 8 and a drawn part starting at column 3, that part lands
  // at 95.
  DrawTexture(*cursorImage_, &cursorDrawn_,
              static_cast<float>(cursorX_ - static_cast<int32_t>(cursorHotX_) + cursorDrawn_.left),
              static_cast<float>(cursorY_ - static_cast<int32_t>(cursorHotY_) + cursorDrawn_.top), 0xFFFFFFFFu);
  alphaBlend_ = saved;
  srcBlend_ = sb;
  destBlend_ = db;
}

}  // namespace velmora
