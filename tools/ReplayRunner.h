#pragma once
// Runs the real game from a journal or a script, with frames kept in memory and a virtual clock.
#include <iosfwd>
#include <string>

namespace velmora {

struct ReplayResult {
  bool ok = true;
  std::string message;  // what differed, or why the input could not be run
  int frames = 0;
};

// `input` is a journal recorded with VELMORA_RECORD or a hand-written script (see the README);
// frames saved with "shot" go to `shotDir`. Runs in the current working directory.
ReplayResult RunReplay(std::istream& input, const std::string& shotDir);

}  // namespace velmora
