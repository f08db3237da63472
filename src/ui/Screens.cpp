#include "ui/Screens.h"

namespace velmora {

std::unique_ptr<Puzzle> CreateScreen(ScreenKind, RenderDevice*, Window*) {
  // The save/load, exit and about screens arrive later; until then a press on the row opens nothing.
  return nullptr;
}

}  // namespace velmora
