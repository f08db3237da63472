// libFuzzer target for every picture decoder (DDS, PNG, JPEG, BMP, TGA) through the game's own entry point:
// any input must be decoded or refused without a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>

#include "media/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::ImageInfo info{};
  velmora::PixelBuffer pixels;
  std::string why;
  velmora::LoadPictureFromMemory(data, size, info, pixels, &why);
  return 0;
}
