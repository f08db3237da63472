#pragma once
// Lines of text in the game's own font (see GlyphGrid.h), drawn glyph by glyph from its picture.
#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/GlyphGrid.h"
#include "graphics/Pictures.h"

namespace velmora {

class Font {
 public:
  // Loads the font's picture from the world; a world without it (or with a picture of another size) draws no text.
  explicit Font(RenderDevice* device);
  bool Loaded() const { return loaded_; }
  static int32_t Width(std::string_view text) { return static_cast<int32_t>(text.size()) * glyphs::kCellWidth; }
  // The line's top-left corner at screen (x, y), in colour `rgb`; `alpha` scales the glyphs' own. Blends over the frame
  // and leaves blending off, as every translucent drawing does.
  void Draw(std::string_view text, int32_t x, int32_t y, uint8_t alpha, uint32_t rgb = 0xFFFFFF) const;

 private:
  RenderDevice* device_;
  SpriteTexture picture_;
  std::unique_ptr<Sprite> sprite_;
  bool loaded_ = false;
};

}  // namespace velmora
