#pragma once
// Text rendered from a TrueType font, as coverage in the alpha channel of white pixels, and the JPEG writer:
// the world generator's own uses of SDL2_ttf and SDL2_image, kept out of the game.
#include <string>

#include "renderer/Surface.h"

namespace velmora {

// The system's DejaVu fonts (Debian's fonts-dejavu-core).
inline constexpr const char* kSerifFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline constexpr const char* kSerifBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
inline constexpr const char* kSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kSansBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// False when the font cannot be opened or the text is empty.
bool RenderText(const char* fontPath, int pointSize, const std::string& text, PixelBuffer& out);

// Baseline JPEG; alpha is dropped.
bool SaveJpg(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels,
             int quality);

}  // namespace velmora
