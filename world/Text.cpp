/*
 * Renders a string through SDL_ttf into a 32-bit ARGB buffer, and saves such pixels as JPEG
 * through a temporary SDL surface.
 */
#include "Text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace velmora {

bool RenderText(const char* fontPath, int pointSize, const std::string& text, PixelBuffer& out) {
  if (text.empty()) return false;
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
  TTF_Font* font = TTF_OpenFont(fontPath, pointSize);
  if (font == nullptr) return false;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  TTF_CloseFont(font);
  if (s == nullptr) return false;
  PixelBuffer px(static_cast<uint32_t>(s->w), static_cast<uint32_t>(s->h));
  // Pitch() counts pixels but SDL wants bytes, hence the 4: a pitch of 100 pixels goes in as 400.
  const bool ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                                    px.Data(), static_cast<int>(px.Pitch() * 4)) == 0;
  SDL_FreeSurface(s);
  // `out` changes only here, so after any failure the caller still has its previous buffer.
  if (ok) out = std::move(px);
  return ok;
}

bool SaveJpg(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels,
             int quality) {
  // The surface borrows `pixels` without copying, so freeing it later leaves the caller's memory
  // alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), static_cast<int>(width),
                                                      static_cast<int>(height), 32, static_cast<int>(pitchPixels * 4),
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return false;
  const bool ok = IMG_SaveJPG(s, path, quality) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace velmora
