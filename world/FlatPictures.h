#pragma once
// The world's flat pictures: cursors, menu buttons, screens, puzzle pieces and puzzle boards.
#include <string>

#include "World.h"
#include "renderer/Surface.h"

namespace world {

// Cursors, menu buttons, screens and puzzle pieces, written into `dir`.
bool WriteInterfacePictures(const std::string& dir);

// Where the "step back" band along the bottom of a close-up or a board begins (picture row): below anything a node's
// puzzle takes clicks on, and partly above the bottom bar, where its label goes.
inline constexpr int kBackBandTop = 712;
// The counters' way back starts lower, below the tray of waiting counters.
inline constexpr int kCounterBandTop = 716;

// The boards of the puzzle nodes, rendered as the things they are in their rooms and lined up with where each puzzle
// draws its pieces and takes its clicks; a draft (the options' `quick`) renders quickly, on the options' threads.
velmora::PixelBuffer DialBoard(const WorldOptions& options);
velmora::PixelBuffer PegBoard(const WorldOptions& options);
velmora::PixelBuffer NumberBoard(const WorldOptions& options);
velmora::PixelBuffer CounterBoard(const WorldOptions& options);
velmora::PixelBuffer MemoryBoard(const WorldOptions& options);
// The memory squares before their turn: the same panel, dark, with words on it that the first two fires come first.
velmora::PixelBuffer MemoryBoardWaiting(const WorldOptions& options);

// The ending after the closing plaque: thanks, the credits and a button that begins the story again.
struct ButtonRect {
  int left, top, right, bottom;
};
inline constexpr ButtonRect kBeginAgainButton{382, 576, 642, 640};
velmora::PixelBuffer EndingBoard(const WorldOptions& options);
// After "begin again": the chamber's door stands open; a click anywhere leads back to the start.
velmora::PixelBuffer NewMorningBoard(const WorldOptions& options);

}  // namespace world
