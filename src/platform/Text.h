#pragma once
// Text rendered from a TrueType font, as coverage in the alpha channel of white pixels.
#include <string>

#include "platform/Surface.h"

namespace velmora {

// The system's DejaVu fonts (Debian's fonts-dejavu-core).
inline constexpr const char* kSerifFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline constexpr const char* kSerifBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
inline constexpr const char* kSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kSansBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// False when the font cannot be opened or the text is empty.
bool RenderText(const char* fontPath, int pointSize, const std::string& text, PixelBuffer& out);

}  // namespace velmora
