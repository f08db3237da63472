#pragma once
// The screens the menu row opens, driven through the puzzle interface.
#include <memory>

#include "platform/Messages.h"
#include "puzzles/Puzzle.h"

namespace velmora {

enum class ScreenKind { About, Exit, Load, Save };

// Null when the screen cannot be made.
std::unique_ptr<Puzzle> CreateScreen(ScreenKind kind, RenderDevice* device, Window* window);

}  // namespace velmora
