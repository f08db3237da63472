#pragma once
// Picture files decoded by content (never by extension) into 32-bit ARGB.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "renderer/Surface.h"
#include "system/Types.h"

namespace velmora {

inline constexpr uint32_t kMaxPictureSide = 16384;

// Loads the decoders' libraries once, so that pictures can then be decoded on several threads at a time.
void PrepareDecodersForThreads();

// Reads only the header: size, format and file type.
[[nodiscard]] bool GetImageInfoFromMemory(std::span<const uint8_t> bytes, ImageInfo& info);
[[nodiscard]] bool GetImageInfoFromFile(const char* path, ImageInfo& info);

// Decodes the top picture (the first mip level) into ARGB pixels.
// A file that fails the content check is refused before any decoder sees it; `why` then says why.
[[nodiscard]] bool LoadPictureFromMemory(std::span<const uint8_t> bytes, ImageInfo& info, PixelBuffer& pixels,
                                         std::string* why = nullptr);
[[nodiscard]] bool LoadPictureFromFile(const char* path, ImageInfo& info, PixelBuffer& pixels);

// Writes ARGB pixels as a PNG, whole or not at all (encoded in memory, then written atomically); on failure false,
// with errno saying why.
bool SavePng(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels);

}  // namespace velmora
