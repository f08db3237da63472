#pragma once
// 32-bit ARGB pixel storage: pictures, textures, cursors and the back buffer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "system/Types.h"

namespace velmora {

// Pixel formats as the picture files name them. Pixels in memory are always 32-bit ARGB;
// the format only records where they came from.
enum class Format : uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  A8 = 28,
  L8 = 50,
  DXT1 = 0x31545844,
  DXT3 = 0x33545844,
  DXT5 = 0x35545844,
};

enum class FileFormat : uint32_t { BMP = 0, JPG = 1, TGA = 2, PNG = 3, DDS = 4 };

struct ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;
  uint32_t mipLevels = 1;
  Format format = Format::Unknown;
  FileFormat fileFormat = FileFormat::BMP;
};

// Rows are 64-byte aligned and padded so row copies stay on fast memcpy paths.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(uint32_t width, uint32_t height);
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  size_t Pitch() const { return pitch_; }  // in pixels
  uint32_t* Row(uint32_t y) { return data_.get() + y * pitch_; }
  const uint32_t* Row(uint32_t y) const { return data_.get() + y * pitch_; }
  uint32_t* Data() { return data_.get(); }
  const uint32_t* Data() const { return data_.get(); }
  bool Empty() const { return !data_; }
  uint32_t At(uint32_t x, uint32_t y) const { return Row(y)[x]; }

 private:
  struct Free {
    size_t bytes;  // value-initialised to 0 by an empty buffer
    void operator()(uint32_t* p) const;
  };
  std::unique_ptr<uint32_t, Free> data_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  size_t pitch_ = 0;
};

// The smallest rectangle holding every pixel whose alpha is not 0 (empty when there is none): drawn with the over
// blend, the rest of the picture changes nothing. A cursor's picture is mostly transparent.
Rect OpaqueBounds(const PixelBuffer& px);

// A surface or texture: its pixels, 32-bit ARGB whatever they were loaded from.
class Surface {
 public:
  Surface() = default;
  explicit Surface(PixelBuffer pixels) : pixels_(std::move(pixels)) {}
  uint32_t Width() const { return pixels_.Width(); }
  uint32_t Height() const { return pixels_.Height(); }
  PixelBuffer& Pixels() { return pixels_; }
  const PixelBuffer& Pixels() const { return pixels_; }

 private:
  PixelBuffer pixels_;
};

using Texture = Surface;

}  // namespace velmora
