#pragma once
// Lines of text in the game's own font (see GlyphGrid.h), drawn glyph by glyph from its picture.
#include <cstdint>
#include <memory>
#include <string>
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
  // The line's glyphs in their ink (`alpha` << 24 | rgb) into `into`, from its top-left corner: what Draw lays over
  // the frame, so that laying `into` over it instead gives the same bytes. Clear where no glyph is; false when the
  // font did not load or the line does not fit.
  bool Render(std::string_view text, uint32_t ink, PixelBuffer& into) const;

 private:
  RenderDevice* device_;
  SpriteTexture picture_;
  std::unique_ptr<Sprite> sprite_;
  bool loaded_ = false;
};

// A line of text drawn once into a picture of its own and laid over the frame each time it is shown: for text that
// stays while frames go by (an author's labels, what lies under the pointer). The same bytes as Font::Draw, for the
// cost of one copy a frame.
class TextImage {
 public:
  // The picture is drawn again only when the line or its ink changes; its room grows to the longest line held.
  void Set(const Font& font, std::string_view text, uint8_t alpha, uint32_t rgb = 0xFFFFFF);
  // Its top-left corner at screen (x, y): blended over the frame, blending left off.
  void Draw(RenderDevice& device, int32_t x, int32_t y) const;

 private:
  std::string text_;
  uint32_t ink_ = 0;
  bool drawn_ = false;
  std::unique_ptr<Texture> picture_;
};

}  // namespace velmora
