#include "ui/Notice.h"

namespace velmora {

void Notice::Show(std::string_view text, uint32_t now) {
  // Longer than the screen is wide would be cut by the edges anyway.
  text_.assign(text.substr(0, static_cast<size_t>(screen::kWidth / glyphs::kCellWidth)));
  start_ = now;
}

std::string_view Notice::Text(uint32_t now) const {
  return now - start_ < kShownMs + kFadeMs ? std::string_view(text_) : std::string_view();
}

void Notice::Draw(uint32_t now) const {
  const uint32_t age = now - start_;
  if (text_.empty() || age >= kShownMs + kFadeMs) return;
  const uint32_t alpha = age < kShownMs ? 255 : 255 * (kShownMs + kFadeMs - age) / kFadeMs;
  font_.Draw(text_, static_cast<int32_t>((screen::kWidth - Font::Width(text_)) / 2), kTop, static_cast<uint8_t>(alpha),
             kInk);
}

}  // namespace velmora
