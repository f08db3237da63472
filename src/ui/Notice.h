#pragma once
// A short message on the frame, in the game's own font: what a key did (a screenshot's name, the volume, the
// view). Shown in the bottom bar, below the picture, for a moment; then it fades.
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/Font.h"

namespace velmora {

class Notice {
 public:
  static constexpr uint32_t kShownMs = 1500, kFadeMs = 500;
  // The line's top row, centred in the bar below the view.
  static constexpr int32_t kTop = screen::kBarTop + (screen::kHeight - screen::kBarTop - glyphs::kCellHeight) / 2;
  static constexpr uint32_t kInk = 0xF0E0C0;  // parchment on the black bar

  explicit Notice(RenderDevice* device) : font_(device) {}
  // Replaces what is shown; from `now`.
  void Show(std::string_view text, uint32_t now);
  void Draw(uint32_t now) const;
  // What is shown at `now`; empty when nothing is.
  std::string_view Text(uint32_t now) const;

 private:
  Font font_;
  std::string text_;
  uint32_t start_ = 0;
};

}  // namespace velmora
