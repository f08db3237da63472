#pragma once
// Runs the real game from a journal or a script, with frames kept in memory and a virtual clock.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace velmora {

struct ReplayResult {
  bool ok = true;
  std::string message;  // what differed, or why the input could not be run
  int frames = 0;
  bool quitEarly = false;  // the game quit with script lines still to run
};

// `input` is a journal recorded with VELMORA_RECORD or a hand-written script (see the README);
// frames saved with "shot" go to `shotDir`. Runs in the current working directory.
// With `frameHashes`, a hash of every frame shown is appended to it, for comparing two runs. Saves go to
// `saveFolder` (empty: the working folder); F12's screenshots to `shotDir`.
ReplayResult RunReplay(std::istream& input, const std::string& shotDir, std::vector<uint64_t>* frameHashes = nullptr,
                       const std::string& saveFolder = "");

// FNV-1a over a frame's pixels.
uint64_t HashFrame(const uint32_t* pixels, size_t count);

}  // namespace velmora
