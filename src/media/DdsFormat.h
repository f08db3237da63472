#pragma once
// The DDS header as we read it and as our tools write it: one layout for the decoder, the world generator and the
// tests' fixtures.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::dds {

inline constexpr size_t kHeaderBytes = 128;  // "DDS " and the 124-byte header
// Byte offsets from the start of the file.
inline constexpr size_t kSize = 4, kFlags = 8, kHeight = 12, kWidth = 16, kPitch = 20, kMipCount = 28,
                        kPixelFormatSize = 76, kPixelFormatFlags = 80, kFourCC = 84, kBitCount = 88, kMasks = 92,
                        kCaps = 108;
inline constexpr uint32_t kHeaderSize = 124, kPixelFormatBytes = 32;

inline constexpr uint32_t kAlphaPixels = 0x1, kAlpha = 0x2, kFourCCFlag = 0x4, kRgb = 0x40, kLuminance = 0x20000;
inline constexpr uint32_t kTextureCaps = 0x1000;
inline constexpr uint32_t kPlainFlags = 0x1007, kPitchFlags = 0x100F;  // caps, height, width, pixel format (+ pitch)

struct Header {
  uint32_t width = 0, height = 0;
  uint32_t flags = kPlainFlags;
  uint32_t pitch = 0;
  uint32_t pixelFormatFlags = 0, fourCC = 0, bitCount = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // r, g, b, a
};

// 32-bit A8R8G8B8, as our writers use it.
inline Header Argb32(uint32_t width, uint32_t height) {
  Header h;
  h.width = width, h.height = height;
  h.pixelFormatFlags = kRgb | kAlphaPixels;
  h.bitCount = 32;
  h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF, h.masks[3] = 0xFF000000u;
  return h;
}

inline std::vector<uint8_t> Encode(const Header& h) {
  std::vector<uint8_t> b(kHeaderBytes, 0);
  auto put = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
  put(kSize, kHeaderSize), put(kFlags, h.flags), put(kHeight, h.height), put(kWidth, h.width), put(kPitch, h.pitch);
  put(kMipCount, 1), put(kPixelFormatSize, kPixelFormatBytes), put(kPixelFormatFlags, h.pixelFormatFlags);
  put(kFourCC, h.fourCC), put(kBitCount, h.bitCount);
  for (size_t i = 0; i < 4; ++i) put(kMasks + 4 * i, h.masks[i]);
  put(kCaps, kTextureCaps);
  return b;
}

}  // namespace velmora::dds
