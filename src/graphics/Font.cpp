/*
 * Draws a line of text as one sprite batch, cutting each glyph's cell out of the font picture.
 * Nothing is drawn unless the picture loaded at the expected size, because the cell positions are
 * fixed numbers.
 */
#include "graphics/Font.h"

#include "graphics/Blend.h"

namespace velmora {

Font::Font(RenderDevice* device) : device_(device), picture_(device) {
  if (device_ == nullptr) return;
  picture_.LoadFile(glyphs::kFontFile);
  const Texture* t = picture_.GetTexture();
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
    // A space draws nothing, but its index still counts, so the next glyph keeps its place.
    if (text[i] == ' ') continue;
    // For example 'A' is cell 33: column 1, row 2, so left is 10 and top is 40.
    const int32_t cell = CellOf(text[i]), left = cell % kColumns * kCellWidth, top = cell / kColumns * kCellHeight;
    const Rect source{left, top, left + kCellWidth, top + kCellHeight};
    sprite_->SetTransform(
        Matrix::Translation2D(static_cast<float>(x + static_cast<int32_t>(i) * kCellWidth), static_cast<float>(y)));
    sprite_->Draw(picture_.GetTexture(), &source, static_cast<uint32_t>(alpha) << 24 | (rgb & 0xFFFFFFu));
  }
  sprite_->End();
  BlendOff(*device_);
}

}  // namespace velmora
