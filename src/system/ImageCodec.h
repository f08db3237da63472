#pragma once
// The system's picture library: PNG, JPEG, BMP and TGA decoded into and encoded from 32-bit ARGB rows. What a
// file holds is decided above this, by its content; here the bytes are only handed to the library.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// Loads the library's decoders once, so that pictures can then be decoded on several threads at a time.
void PrepareImageCodecsForThreads();

// Decodes `data` as `type` ("PNG", "JPG", "BMP" or "TGA") into rows of `pitchPixels` pixels at `out`; false unless
// the picture is exactly width x height and decodes whole.
bool DecodeImage(std::span<const uint8_t> data, const char* type, uint32_t width, uint32_t height, uint32_t* out,
                 size_t pitchPixels);

// The PNG file of ARGB pixels, made in memory; false, with errno set, on failure.
bool EncodePng(const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels, std::vector<uint8_t>& png);

}  // namespace velmora
