/*
 * Turns a node's type number into the puzzle that plays it, handing the device, mapping, sounds
 * and flags to the constructor. A replacement factory set beforehand takes over the whole choice,
 * so it must be in place before the puzzle is created.
 */
#include "puzzles/CounterPuzzle.h"
#include "puzzles/DialPuzzle.h"
#include "puzzles/MemorySquarePuzzle.h"
#include "puzzles/NumberPuzzle.h"
#include "puzzles/PegPuzzle.h"
#include "puzzles/Puzzle.h"
#include "state/NodeTypes.h"
#include "system/Screen.h"

namespace velmora {

namespace {
PuzzleFactory g_factory = nullptr;
}  // namespace

void SetPuzzleFactory(PuzzleFactory factory) { g_factory = factory; }

std::unique_ptr<Puzzle> CreatePuzzle(uint32_t nodeType, RenderDevice* device, ScreenToPicture toPicture,
                                     SoundSet* sounds, GameFlags* flags) {
  // The replacement sees every node type, even those without a puzzle, and its answer stands: a
  // null from it does not fall through to the switch.
  if (g_factory != nullptr) return g_factory(nodeType, device, std::move(toPicture), sounds, flags);
  switch (static_cast<NodeType>(nodeType)) {
    case NodeType::Dial: return std::make_unique<DialPuzzle>(device, std::move(toPicture), sounds, flags);
    case NodeType::Pegs: return std::make_unique<PegPuzzle>(device, std::move(toPicture), sounds, flags);
    case NodeType::Numbers: return std::make_unique<NumberPuzzle>(device, std::move(toPicture), sounds, flags);
    case NodeType::Counters: return std::make_unique<CounterPuzzle>(device, std::move(toPicture), sounds, flags);
    case NodeType::MemorySquares:
      return std::make_unique<MemorySquarePuzzle>(device, std::move(toPicture), sounds, flags);
    default: return nullptr;
  }
}

}  // namespace velmora
