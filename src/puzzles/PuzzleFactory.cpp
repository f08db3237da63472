#include "puzzles/Puzzle.h"

namespace velmora {

namespace {
PuzzleFactory g_factory = nullptr;
}  // namespace

void SetPuzzleFactory(PuzzleFactory factory) { g_factory = factory; }

std::unique_ptr<Puzzle> CreatePuzzle(uint32_t nodeType, RenderDevice* device, PanoramaView* view, SoundSet* sounds,
                                     GameFlags* flags) {
  if (g_factory != nullptr) return g_factory(nodeType, device, view, sounds, flags);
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
