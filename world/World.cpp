/*
 * Writes the interface pictures and sounds, then builds three places through one shared Builder.
 */
#include "World.h"

#include "Pictures.h"
#include "Places.h"
#include "Sounds.h"

namespace world {

bool GenerateWorld(const std::string& dir, const WorldOptions& options) {
  Builder b(dir, options);
  bool ok = WriteInterfacePictures(dir);
  // `&=` does not short-circuit, so later steps still run after a failure.
  ok &= WriteSounds(dir);
  ok &= AncientRoom(b);
  ok &= GreatHall(b);
  ok &= Sanctum(b);
  return ok;
}

}  // namespace world
