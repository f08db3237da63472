#pragma once
// The world's flat pictures: cursors, menu buttons, screens, puzzle pieces and puzzle boards.
#include <string>

#include "renderer/Surface.h"

namespace world {

// Cursors, menu buttons, screens and puzzle pieces, written into `dir`.
bool WriteInterfacePictures(const std::string& dir);

// Where the "step back" band along the bottom of a close-up or a board begins (picture row): below anything a node's
// puzzle takes clicks on, and partly above the bottom bar, where its label goes.
inline constexpr int kBackBandTop = 712;
// The counters' way back starts lower, below the tray of waiting counters.
inline constexpr int kCounterBandTop = 716;

// The boards painted into puzzle nodes, lined up with where each puzzle draws its pieces and takes its clicks.
velmora::PixelBuffer DialBoard();
velmora::PixelBuffer PegBoard();
velmora::PixelBuffer NumberBoard();
velmora::PixelBuffer CounterBoard();
velmora::PixelBuffer MemoryBoard();

// The ending after the closing plaque: thanks, the credits and a button that begins the story again.
struct ButtonRect {
  int left, top, right, bottom;
};
inline constexpr ButtonRect kBeginAgainButton{382, 576, 642, 640};
velmora::PixelBuffer EndingBoard();
// After "begin again": the chamber's door stands open; a click anywhere leads back to the start.
velmora::PixelBuffer NewMorningBoard();

}  // namespace world
