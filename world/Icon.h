#pragma once
// The game's icon for desktop menus: a lit brazier in a stone archway, drawn at every size a desktop asks for.
#include <string>

#include "renderer/Surface.h"

namespace world {

inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// One size, with alpha: the icon's rounded square, transparent outside.
velmora::PixelBuffer DrawIcon(int size);

// DIR/hicolor/NxN/apps/velmora.png for every size; false when one cannot be written.
bool WriteIcons(const std::string& dir);

}  // namespace world
