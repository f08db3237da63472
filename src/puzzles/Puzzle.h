#pragma once
// The contract between a node and its puzzle.
#include <cstdint>
#include <memory>
#include <optional>

#include "system/Types.h"

namespace velmora {

class MouseDevice;
class RenderDevice;
class PanoramaView;
class SoundSet;
class GameFlags;

// Where a solved puzzle sends the player inside its location file.
struct PuzzleExit {
  uint32_t node = 0, view = 0;
  bool operator==(const PuzzleExit&) const = default;
};

class Puzzle {
 public:
  virtual ~Puzzle() = default;
  virtual HRESULT Load() = 0;
  virtual HRESULT Draw() = 0;
  virtual HRESULT Update(MouseDevice& mouse) = 0;
  // None until the puzzle is solved; then its exit, handed over once.
  virtual std::optional<PuzzleExit> GetExitLink() = 0;
  virtual bool OwnsCursor() = 0;
};

// The puzzle of a node type (2 dial, 3 peg, 4 number, 5 counter, 6 memory squares); null for any other type.
std::unique_ptr<Puzzle> CreatePuzzle(uint32_t nodeType, RenderDevice* device, PanoramaView* view, SoundSet* sounds,
                                     GameFlags* flags);

// Tests put puzzles of their own in place of the game's; null puts the game's back.
using PuzzleFactory = std::unique_ptr<Puzzle> (*)(uint32_t nodeType, RenderDevice* device, PanoramaView* view,
                                                  SoundSet* sounds, GameFlags* flags);
void SetPuzzleFactory(PuzzleFactory factory);

}  // namespace velmora
