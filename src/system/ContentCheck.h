#pragma once
// The one check every picture and sound file passes before a decoder sees it, shared by the game and
// velmora-check: hostile or broken files are refused here, with why, instead of crashing or hanging a decoder.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmora {

// No picture may decode to more pixels than this (256 MB of ARGB).
inline constexpr uint64_t kMaxPicturePixels = 64ull << 20;

// One segment of a JPEG file: its marker, the offset of its FF byte, and its length field (0 for the end marker).
struct JpegSegment {
  uint8_t marker = 0;
  size_t at = 0;
  size_t length = 0;
};
// Steps from `at` (just after the start marker, at first) to the next segment, past fill bytes and the
// stand-alone markers, and moves `at` beyond it. False when no marker stands there or the segment runs past the
// end of the file. The sniffer and the check both walk a JPEG with it.
bool NextJpegSegment(std::span<const uint8_t> data, size_t& at, JpegSegment& segment);

// True when the mixer can play it: RIFF/WAVE, every chunk inside the file, a format chunk of PCM 8/16/24/32-bit
// or 32-bit float, 1 or 2 channels, 8,000 to 192,000 Hz, a block align that fits, and a data chunk.
bool CheckWav(std::span<const uint8_t> data, std::string& why);

// Structural checks by file type (PNG chunk list, BMP and TGA headers and data, JPEG ending) and the size bound:
// a picture may not claim more pixels than its bytes can plausibly hold, nor more than kMaxPicturePixels.
// `width` and `height` are what the header says.
bool CheckPictureData(std::span<const uint8_t> data, uint32_t width, uint32_t height, std::string& why);

}  // namespace velmora
