/*
 * Draws lines of text from a grid picture of fixed-size cells, either straight to the device or
 * into a pixel buffer. Font loads the picture once and turns each character into a cell rectangle;
 * its direct path sends one sprite per glyph, while its buffer path tints the pixels itself.
 * TextImage uses the buffer path when its text or ink changes, then puts the result on screen as a
 * single texture. With a font that failed to load, neither path draws.
 */
#include "graphics/Font.h"

#include <algorithm>

#include "graphics/Blend.h"
#include "renderer/BlendKernels.h"

namespace velmora {

Font::Font(RenderDevice* device) : device_(device), picture_(device) {
  if (device_ == nullptr) return;
  picture_.LoadFile(glyphs::kFontFile);
  const Texture* t = picture_.GetTexture();
  // Cell rectangles come from constants alone, so only a picture of exactly 160 by 120 keeps them
  // all inside it.
  loaded_ = t != nullptr && static_cast<int32_t>(t->Width()) == glyphs::kPictureWidth &&
            static_cast<int32_t>(t->Height()) == glyphs::kPictureHeight;
  if (loaded_) sprite_ = device_->CreateSprite();
}

void Font::Draw(std::string_view text, int32_t x, int32_t y, uint8_t alpha, uint32_t rgb) const {
  if (!loaded_ || !sprite_ || alpha == 0) return;
  using namespace glyphs;
  BlendOver(*device_);
  sprite_->Begin(0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    // 'A' is cell 65 - 32 = 33: column 1, row 2, so its corner is at (10, 40).
    const int32_t cell = CellOf(text[i]), left = cell % kColumns * kCellWidth, top = cell / kColumns * kCellHeight;
    const Rect source{left, top, left + kCellWidth, top + kCellHeight};
    sprite_->SetTransform(
        Matrix::Translation2D(static_cast<float>(x + static_cast<int32_t>(i) * kCellWidth), static_cast<float>(y)));
    sprite_->Draw(picture_.GetTexture(), &source, static_cast<uint32_t>(alpha) << 24 | (rgb & 0xFFFFFFu));
  }
  sprite_->End();
  BlendOff(*device_);
}

bool Font::Render(std::string_view text, uint32_t ink, PixelBuffer& into) const {
  using namespace glyphs;
  if (!loaded_ || static_cast<int64_t>(into.Width()) < Width(text) || into.Height() < kCellHeight) return false;
  const PixelBuffer& cells = picture_.GetTexture()->Pixels();
  // Only the line's own width is cleared; pixels to its right keep what an earlier, longer line
  // left.
  for (uint32_t y = 0; y < static_cast<uint32_t>(kCellHeight); ++y) std::fill_n(into.Row(y), Width(text), 0u);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    const int32_t cell = CellOf(text[i]), left = cell % kColumns * kCellWidth, top = cell / kColumns * kCellHeight;
    for (int32_t y = 0; y < kCellHeight; ++y) {
      const uint32_t* from = cells.Row(static_cast<uint32_t>(top + y)) + left;
      uint32_t* to = into.Row(static_cast<uint32_t>(y)) + static_cast<ptrdiff_t>(i) * kCellWidth;
      for (int32_t x = 0; x < kCellWidth; ++x) to[x] = blend::Tint(from[x], ink);
    }
  }
  return true;
}

void TextImage::Set(const Font& font, std::string_view text, uint8_t alpha, uint32_t rgb) {
  const uint32_t ink = static_cast<uint32_t>(alpha) << 24 | (rgb & 0xFFFFFFu);
  // A failed render leaves drawn_ false, so the same text is tried again on the next call.
  if (drawn_ && ink == ink_ && text == text_) return;
  text_.assign(text);
  ink_ = ink;
  drawn_ = false;
  if (!font.Loaded()) return;
  const int32_t width = Font::Width(text);
  if (!picture_ || static_cast<int32_t>(picture_->Width()) < width)
    picture_ = std::make_unique<Texture>(PixelBuffer(static_cast<uint32_t>(std::max(width, 1)), glyphs::kCellHeight));
  drawn_ = font.Render(text, ink, picture_->Pixels());
}

void TextImage::Draw(RenderDevice& device, int32_t x, int32_t y) const {
  if (!drawn_ || (ink_ >> 24) == 0 || text_.empty()) return;
  // The picture may be wider than the line, so this rectangle cuts off the rest.
  const Rect line{0, 0, Font::Width(text_), glyphs::kCellHeight};
  BlendOver(device);
  device.DrawTexture(*picture_, &line, static_cast<float>(x), static_cast<float>(y), 0xFFFFFFFFu);
  BlendOff(device);
}

}  // namespace velmora
