#pragma once
// Outlines of picture rectangles as a view shows them: exactly the screen points a click maps into each rectangle,
// flat or in perspective, across the picture's seam. Made once per view position, drawn every frame.
#include <cstdint>
#include <vector>

#include "panorama/PanoramaView.h"

namespace velmora {

struct PictureBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive, in picture pixels
};

class Outlines {
 public:
  static constexpr int32_t kThickness = 2;
  Outlines() {
    spans_.reserve(16384);
    pixels_.reserve(65536);
    rowStart_.reserve(4097);
    runs_.reserve(32768);
    runStart_.reserve(4097);
  }
  void Clear() {
    spans_.clear();
    grouped_ = false;
  }
  // Adds the outline of `box` where it shows between screen rows `clipTop` and `clipBottom` (exclusive). False when
  // it does not show; else (centreX, centreY) is a point inside it, the middle of what shows.
  bool Add(const PanoramaView& view, const PictureBox& box, int32_t clipTop, int32_t clipBottom, int32_t& centreX,
           int32_t& centreY);
  // Paints the outlines over `target` (a 32-bit frame) in `colour`, each with a dark rim outside for contrast.
  void Draw(PixelBuffer& target, uint32_t colour) const;
  bool Empty() const { return spans_.empty(); }

 private:
  struct Span {
    int16_t x, y0, y1;  // screen column and rows, inclusive
    bool rim;
  };
  void Push(int32_t x, int32_t y0, int32_t y1, bool rim);
  // The spans' pixels grouped by row (rims first within a row), so that drawing walks the frame row by row: a column
  // written pixel by pixel touched a page per pixel.
  void Group(int32_t width, int32_t height) const;
  std::vector<Span> spans_;
  mutable std::vector<uint16_t> pixels_;  // per pixel its column, with kRim set for a rim pixel
  mutable std::vector<uint32_t> rowStart_;
  struct Run {
    uint16_t x, length;
    bool rim;
  };
  mutable std::vector<Run> runs_;
  mutable std::vector<uint32_t> runStart_;  // per row, its first run
  mutable bool grouped_ = false;
  static constexpr uint16_t kRim = 0x8000;
};

}  // namespace velmora
