#include "puzzles/Puzzle.h"

namespace velmora {

std::unique_ptr<Puzzle> CreatePuzzle(uint32_t nodeType, RenderDevice*, PanoramaView*, SoundSet*, GameFlags*) {
  switch (nodeType) {
    // The five puzzles arrive one by one; until then their nodes show the bare panorama.
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    default: return nullptr;
  }
}

}  // namespace velmora
