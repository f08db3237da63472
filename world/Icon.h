#pragma once
// The game's icon for desktop menus: a lit brazier in a stone archway, drawn at every size a desktop asks for.
#include <string>

#include "renderer/Surface.h"

namespace world {

inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// One size, with alpha: the icon's rounded square, transparent outside.
velmora::PixelBuffer DrawIcon(int size);

// The Windows icon: every size up to 256 in one .ico, each an uncompressed 32-bit picture with alpha (what every
// Windows version reads, and the same bytes from every build of the generator).
std::string IcoBytes();

// DIR/hicolor/NxN/apps/velmora.png for every size and DIR/velmora.ico; false when one cannot be written.
bool WriteIcons(const std::string& dir);

}  // namespace world
