#pragma once
// The world's flat pictures: cursors, menu buttons, screens, puzzle pieces and puzzle boards.
#include <string>

#include "platform/Surface.h"

namespace world {

// Cursors, menu buttons, screens and puzzle pieces, written into `dir`.
bool WriteInterfacePictures(const std::string& dir);

// The boards painted into puzzle nodes, lined up with where each puzzle draws its pieces and takes its clicks.
velmora::PixelBuffer DialBoard();
velmora::PixelBuffer PegBoard();
velmora::PixelBuffer NumberBoard();
velmora::PixelBuffer CounterBoard();
velmora::PixelBuffer MemoryBoard();

}  // namespace world
