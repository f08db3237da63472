#pragma once
// Outlines of picture rectangles as a view shows them: exactly the screen points a click maps into each rectangle,
// flat or in perspective, across the picture's seam. Made once per view position, drawn every frame.
#include <cstdint>
#include <vector>

#include "panorama/PanoramaView.h"
#include "system/Types.h"

namespace velmora {

using PictureBox = Box;  // in picture pixels

class Outlines : public PanoramaView::Overlay {
 public:
  static constexpr int32_t kThickness = 2;
  Outlines() {
    spans_.reserve(16384);
    pixels_.reserve(65536);
    rowStart_.reserve(4097);
    looks_.reserve(4096);
    looksOk_.reserve(4096);
    columns_.reserve(4096);
  }
  // Before outlining a view that has moved.
  void Clear() {
    spans_.clear();
    grouped_ = false;
    looked_ = false;
    ++version_;
  }
  // Adds the outline of `box` where it shows between screen rows `clipTop` and `clipBottom` (exclusive). False when
  // it does not show; else (centreX, centreY) is a point inside it, the middle of what shows.
  bool Add(const PanoramaView& view, const PictureBox& box, int32_t clipTop, int32_t clipBottom, int32_t& centreX,
           int32_t& centreY);
  // Paints the outlines over `target` (a 32-bit frame) in `colour`, each with a dark rim outside for contrast.
  void Draw(PixelBuffer& target, uint32_t colour);
  // As the view's overlay: in the colour last set.
  void SetColour(uint32_t colour) {
    if (colour != colour_) ++version_;
    colour_ = colour;
  }
  void PaintRow(int32_t y, uint32_t* row, int32_t x0, int32_t x1,
                std::vector<Covered>* covered = nullptr) const override;
  uint64_t Version() const override { return version_; }
  void Prepare() const override {}  // made by its owner beforehand

  bool Empty() const { return spans_.empty(); }

 private:
  struct Span {
    int16_t x, y0, y1;  // screen column and rows, inclusive
    bool rim;
  };
  // The spans' pixels grouped by row (rims first within a row), so that drawing walks the frame row by row: a column
  // written pixel by pixel touched a page per pixel.
  void Group(int32_t width, int32_t height) const;
  std::vector<Span> spans_;
  // Where each screen column looks, asked of the view once per making, not once per box.
  std::vector<PanoramaView::ColumnLook> looks_;
  std::vector<uint8_t> looksOk_;
  bool looked_ = false;
  struct Column {
    bool in = false;
    int32_t y0 = 0, y1 = 0;
  };
  std::vector<Column> columns_;  // one box's columns, as Add walks them
  void Push(int32_t x, int32_t y0, int32_t y1, bool rim);
  void LookAtColumns(const PanoramaView& view);
  struct Clip {
    int32_t top, bottom, lastRow;  // screen rows, inclusive; the picture's last row
  };
  bool ColumnRows(const PanoramaView& view, const PictureBox& box, int32_t x, const Clip& clip, int32_t& y0,
                  int32_t& y1) const;
  void PushColumn(int32_t x, const Column& prev, const Column& cur, const Column& next, bool edge);
  mutable std::vector<uint16_t> pixels_;  // per pixel its column, with kRim set for a rim pixel
  mutable std::vector<uint32_t> rowStart_;
  mutable bool grouped_ = false;
  uint32_t colour_ = 0;
  uint64_t version_ = 0;
  static constexpr uint16_t kRim = 0x8000;
};

}  // namespace velmora
