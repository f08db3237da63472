/*
 * Moves pictures between file bytes in memory and the caller's ARGB rows through SDL_image. Both
 * directions work on memory streams and take the row pitch in pixels, which becomes bytes at 4 a
 * pixel for SDL.
 */
#include "system/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace velmora {

void PrepareImageCodecsForThreads() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); });
}

bool DecodeImage(std::span<const uint8_t> bytes, const char* type, uint32_t width, uint32_t height, uint32_t* out,
                 size_t pitchPixels) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return false;
  // The 1 hands the stream to the loader, which closes it even when loading fails.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(IMG_LoadTyped_RW(rw, 1, type), SDL_FreeSurface);
  if (!surface) return false;
  // Must precede the conversion: `out` has room only for the size the caller named.
  if (static_cast<uint32_t>(surface->w) != width || static_cast<uint32_t>(surface->h) != height) return false;
  // SDL_ConvertPixels takes a format but no palette, so indexed pictures need a surface conversion
  // first.
  if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {
    surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!surface) return false;
  }
  // One conversion pass straight into the caller's rows.
  return SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                           SDL_PIXELFORMAT_ARGB8888, out, static_cast<int>(pitchPixels * 4)) == 0;
}

bool EncodePng(const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels, std::vector<uint8_t>& png) {
  // The surface borrows the caller's pixels without copying; saving only reads them, hence the
  // const_cast.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), static_cast<int>(width),
                                                      static_cast<int>(height), 32, static_cast<int>(pitchPixels * 4),
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) {
    errno = ENOMEM;
    return false;
  }
  // Room for the picture stored raw, which no PNG of it exceeds by more than its headers.
  png.resize(static_cast<size_t>(width) * height * 4 + height + 65536);
  SDL_RWops* rw = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
  const bool ok = rw != nullptr && IMG_SavePNG_RW(s, rw, 0) == 0;
  // The stream's position after writing is the file's length. The 0 passed to the save keeps the
  // stream open for this question.
  const Sint64 size = rw != nullptr ? SDL_RWtell(rw) : -1;
  if (rw != nullptr) SDL_RWclose(rw);
  SDL_FreeSurface(s);
  if (!ok || size <= 0) {
    errno = ENOMEM;
    return false;
  }
  png.resize(static_cast<size_t>(size));
  return true;
}

}  // namespace velmora
