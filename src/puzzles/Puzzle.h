#pragma once
// The contract between a node and its puzzle.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "system/Types.h"

namespace velmora {

class MouseDevice;
class RenderDevice;
class SoundSet;
class GameFlags;

// Where a solved puzzle sends the player inside its location file.
struct PuzzleExit {
  uint32_t node = 0, view = 0;
  bool operator==(const PuzzleExit&) const = default;
};

// A pixel of the node's picture.
struct PicturePoint {
  int32_t x = 0, y = 0;
};
// Where a screen pixel shows the node's picture: the location hands its puzzle the view's mapping.
using ScreenToPicture = std::function<PicturePoint(int32_t screenX, int32_t screenY)>;

// Each call takes the frame's time (milliseconds, from the shell's one reading of the clock a frame).
class Puzzle {
 public:
  virtual ~Puzzle() = default;
  // A puzzle without a device or a mapping stays inert: it draws nothing and answers no clicks.
  virtual void Load(uint32_t now) = 0;
  virtual void Draw(uint32_t now) = 0;
  virtual void Update(MouseDevice& mouse, uint32_t now) = 0;
  // None until the puzzle is solved; then its exit, handed over once.
  virtual std::optional<PuzzleExit> GetExitLink() = 0;
  virtual bool OwnsCursor() = 0;
};

// The puzzle of a node type (2 dial, 3 peg, 4 number, 5 counter, 6 memory squares); null for any other type.
std::unique_ptr<Puzzle> CreatePuzzle(uint32_t nodeType, RenderDevice* device, ScreenToPicture toPicture,
                                     SoundSet* sounds, GameFlags* flags);

// Tests put puzzles of their own in place of the game's; null puts the game's back.
using PuzzleFactory = std::unique_ptr<Puzzle> (*)(uint32_t nodeType, RenderDevice* device, ScreenToPicture toPicture,
                                                  SoundSet* sounds, GameFlags* flags);
void SetPuzzleFactory(PuzzleFactory factory);

}  // namespace velmora
