/*
 * Outlines picture boxes on the panorama as the view shows them, as coloured edges with a black
 * rim. Adding a box maps it to a run of rows in each screen column and stores the edge and rim as
 * vertical spans. The first row painted after a change sorts all spans into pixel lists by row,
 * which later rows reuse. How each column looks into the picture is read from the view once and
 * kept while looked_ stays set, so boxes added in that time must belong to the same view.
 */
#include "panorama/Outline.h"

#include <algorithm>

namespace velmora {

// An empty run is dropped, which lets callers pass one freely. Spans may lie off the screen, as a
// rim can at x = -1, because Group clips them; the coordinates must fit 16 bits.
void Outlines::Push(int32_t x, int32_t y0, int32_t y1, bool rim) {
  if (y0 > y1) return;
  grouped_ = false;
  spans_.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y0), static_cast<int16_t>(y1), rim});
}

inline void Outlines::LookAtColumns(const PanoramaView& view) {
  if (looked_) return;
  const size_t columns = static_cast<size_t>(std::max(view.Right(), 0));
  looks_.resize(columns);
  looksOk_.resize(columns);
  for (size_t x = 0; x < columns; ++x) looksOk_[x] = view.LookOfColumn(static_cast<int32_t>(x), looks_[x]);
  looked_ = true;
}

// The rows of column x that map into the box, within the clip; the rows beyond the picture's edges map to its edge
// rows.
inline bool Outlines::ColumnRows(const PanoramaView& view, const PictureBox& box, int32_t x, const Clip& clip,
                                 int32_t& y0, int32_t& y1) const {
  // Columns outside the view, and those the view gave no look for, take no part. A step of 0 or
  // less is refused too, as the divisions below need a positive one.
  if (x < 0 || static_cast<size_t>(x) >= looks_.size() || !looksOk_[static_cast<size_t>(x)]) return false;
  const PanoramaView::ColumnLook& look = looks_[static_cast<size_t>(x)];
  if (look.pictureX < box.left || look.pictureX > box.right || look.rowStep <= 0) return false;
  const int32_t top = clip.top, bottom = clip.bottom, lastRow = clip.lastRow;
  const int64_t base = look.rowBase, step = look.rowStep;
  // Picture rows are in 1/65536ths: screen row r below the view's top shows (base + r * step) /
  // 65536. Both ends round up to the first r that reaches a limit. With base 0, step 32768 and a
  // box from 10 to 19, y0 is Top + 20 and y1 is Top + 39, two screen rows for each picture row.
  const int64_t need = static_cast<int64_t>(box.top) * 65536 - base;
  const int64_t limit = static_cast<int64_t>(box.bottom + 1) * 65536 - base;
  y0 = box.top <= 0 || need <= 0 ? view.Top() : view.Top() + static_cast<int32_t>((need + step - 1) / step);
  // The middle case, a box wholly above what the column shows, ends before the view's top and so
  // gives an empty run.
  y1 = box.bottom >= lastRow ? view.Bottom() - 1
       : limit <= 0          ? view.Top() - 1
                             : view.Top() + static_cast<int32_t>((limit + step - 1) / step) - 1;
  y0 = std::max(y0, top);
  y1 = std::min(y1, bottom);
  return y0 <= y1;
}

// Column x's part of the outline, from its rows and its neighbours'.
inline void Outlines::PushColumn(int32_t x, const Column& prev, const Column& cur, const Column& next, bool edge) {
  constexpr int32_t t = kThickness;
  static_assert(t == 2, "the ends of a run are two columns wide");
  const int32_t cur0 = cur.y0, cur1 = cur.y1;
  Push(x, cur0 - 1, cur0 - 1, true);
  Push(x, cur1 + 1, cur1 + 1, true);
  if (!prev.in) Push(x - 1, cur0 - 1, cur1 + 1, true);
  if (!next.in) Push(x + 1, cur0 - 1, cur1 + 1, true);
  // This must return before the neighbours' rows are read below, since those hold nothing valid
  // where a neighbour is not in the box.
  if (edge) {
    Push(x, cur0, cur1, false);
    return;
  }
  // The top edge is two pixels thick or reaches down to the lower of the neighbours' tops. For a
  // column starting at 10 beside one starting at 14 it covers 10 to 14, so the steps touch; the
  // bottom mirrors this.
  const int32_t reachTop = std::max({cur0 + t - 1, prev.y0, next.y0}),
                reachBottom = std::min({cur1 - t + 1, prev.y1, next.y1});
  if (reachTop >= reachBottom) {
    Push(x, cur0, cur1, false);
  } else {
    Push(x, cur0, reachTop, false);
    Push(x, reachBottom, cur1, false);
  }
}

// Returns false, leaving the centre untouched, when no column shows the box. The centre is the
// mean of the covered columns and of their middle rows.
bool Outlines::Add(const PanoramaView& view, const PictureBox& box, int32_t clipTop, int32_t clipBottom,
                   int32_t& centreX, int32_t& centreY) {
  const Clip clip{std::max(view.Top(), clipTop), std::min(view.Bottom(), clipBottom) - 1,
                  static_cast<int32_t>(view.Picture().Height()) - 1};
  LookAtColumns(view);
  ++version_;
  int64_t sumX = 0, sumY = 0, count = 0;
  const int32_t first = std::max(view.Left(), 0), last = view.Right() - 1;
  if (first > last) return false;
  // Each column's rows once, two columns beyond each end: a column's edge depends on its neighbours two away.
  const int32_t columns = last - first + 5;
  columns_.resize(static_cast<size_t>(columns));
  for (int32_t x = first - 2; x <= last + 2; ++x) {
    const int32_t index = x - first + 2;
    Column& c = columns_[static_cast<size_t>(index)];
    // The two padding columns at each end are never `in`. The vector is reused between calls, so
    // y0 and y1 may be left over from earlier and count only where `in` is true.
    c.in = x >= first && x <= last && ColumnRows(view, box, x, clip, c.y0, c.y1);
  }
  auto at = [&](int32_t x) -> const Column& {
    const int32_t index = x - first + 2;
    return columns_[static_cast<size_t>(index)];
  };
  for (int32_t x = first; x <= last; ++x) {
    const Column &prev = at(x - 1), &cur = at(x), &next = at(x + 1);
    if (!cur.in) continue;
    sumX += x, sumY += (cur.y0 + cur.y1) / 2, ++count;
    // Near the ends of a run the whole column is edge; elsewhere its top and bottom, reaching to the neighbours'
    // so that a slanting edge stays joined.
    PushColumn(x, prev, cur, next, !prev.in || !next.in || !at(x - 2).in || !at(x + 2).in);
  }
  if (count == 0) return false;
  centreX = static_cast<int32_t>(sumX / count);
  centreY = static_cast<int32_t>(sumY / count);
  return true;
}

// A counting sort by row. Each row's pixels are counted one slot ahead, and the running sum then
// makes rowStart_[y] the start of row y: counts 2, 0, 3 give 0, 2, 2, 5.
void Outlines::Group(int32_t width, int32_t height) const {
  rowStart_.assign(static_cast<size_t>(height) + 1, 0);
  pixels_.clear();
  auto clip = [&](const Span& s, int32_t& y0, int32_t& y1) {
    y0 = std::max<int32_t>(s.y0, 0), y1 = std::min<int32_t>(s.y1, height - 1);
    return s.x >= 0 && s.x < width && y0 <= y1;
  };
  int32_t y0 = 0, y1 = 0;
  for (const Span& s : spans_)
    if (clip(s, y0, y1))
      for (int32_t y = y0; y <= y1; ++y) ++rowStart_[static_cast<size_t>(y) + 1];
  for (size_t y = 1; y < rowStart_.size(); ++y) rowStart_[y] += rowStart_[y - 1];
  pixels_.resize(rowStart_.back());
  std::vector<uint32_t>& next = rowStart_;  // filled forwards, then shifted back
  // Rims go in first, so that where a rim and an edge share a pixel the colour is painted last and
  // wins.
  for (int pass = 0; pass < 2; ++pass)
    for (const Span& s : spans_)
      if (s.rim == (pass == 0) && clip(s, y0, y1))
        for (int32_t y = y0; y <= y1; ++y)
          pixels_[next[static_cast<size_t>(y)]++] = static_cast<uint16_t>(s.x | (s.rim ? kRim : 0));
  // Filling has moved each start to the next row's start (2, 2, 5, 5 in the example), so moving
  // all up one slot restores them. It runs from the end so that no value is overwritten before it
  // is copied.
  for (size_t y = rowStart_.size() - 1; y > 0; --y) rowStart_[y] = rowStart_[y - 1];
  rowStart_[0] = 0;
  grouped_ = true;
}

// `row` points at the pixel for column x0, and x in `covered` counts from there. A pixel painted
// twice is recorded twice, the second time with paint already on it, so restoring must go from
// last to first.
void Outlines::PaintRow(int32_t y, uint32_t* row, int32_t x0, int32_t x1, std::vector<Covered>* covered) const {
  // Though const, the first call after a new span rebuilds the shared lists, so it must not
  // overlap another call.
  if (!grouped_) Group(static_cast<int32_t>(screen::kWidth), static_cast<int32_t>(screen::kHeight));
  if (y < 0 || y >= static_cast<int32_t>(screen::kHeight)) return;
  const uint32_t begin = rowStart_[static_cast<size_t>(y)], end = rowStart_[static_cast<size_t>(y) + 1];
  const uint32_t width = static_cast<uint32_t>(x1 - x0);
  // Pixel by pixel without a branch on what it is: a row holds a few edges two pixels wide and their rims.
  for (uint32_t i = begin; i < end; ++i) {
    const uint16_t p = pixels_[i];
    // A column left of x0 wraps to a huge unsigned value, so the single comparison below rejects
    // both sides.
    const uint32_t x = static_cast<uint32_t>((p & ~kRim) - x0);
    if (x >= width) continue;
    if (covered != nullptr) covered->push_back({x, row[x]});
    row[x] = (p & kRim) ? 0xFF000000u : colour_;
  }
}

void Outlines::Draw(PixelBuffer& target, uint32_t colour) {
  SetColour(colour);
  const int32_t w = std::min(static_cast<int32_t>(target.Width()), static_cast<int32_t>(screen::kWidth));
  for (uint32_t y = 0; y < target.Height(); ++y) PaintRow(static_cast<int32_t>(y), target.Row(y), 0, w);
}

}  // namespace velmora
