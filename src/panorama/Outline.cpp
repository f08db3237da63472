/*
 * Turns picture boxes into vertical screen spans and paints them as horizontal runs. Add asks the
 * view how each column maps to the picture and pushes spans for the line and its rim. The first
 * Draw after a change has Group sort the spans' pixels by row and join them into runs, which later
 * draws reuse. That cache is rewritten inside the const Draw, so two threads must not draw one
 * object at once.
 */
#include "panorama/Outline.h"

#include <algorithm>

namespace velmora {

// Empty spans are dropped. A new span makes the grouped runs stale, so the next Draw rebuilds
// them.
void Outlines::Push(int32_t x, int32_t y0, int32_t y1, bool rim) {
  if (y0 > y1) return;
  grouped_ = false;
  spans_.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y0), static_cast<int16_t>(y1), rim});
}

bool Outlines::Add(const PanoramaView& view, const PictureBox& box, int32_t clipTop, int32_t clipBottom,
                   int32_t& centreX, int32_t& centreY) {
  // Both bottoms are exclusive; subtracting 1 makes the range inclusive, like the spans.
  const int32_t top = std::max(view.Top(), clipTop), bottom = std::min(view.Bottom(), clipBottom) - 1;
  const int32_t lastRow = static_cast<int32_t>(view.Picture().Height()) - 1;
  // Per column, the rows that map into the box (the rows beyond the picture's edges map to its edge rows).
  auto rows = [&](int32_t x, int32_t& y0, int32_t& y1) {
    PanoramaView::ColumnLook look;
    if (!view.LookOfColumn(x, look) || look.pictureX < box.left || look.pictureX > box.right || look.rowStep <= 0)
      return false;
    const int64_t base = look.rowBase, step = look.rowStep;
    // Positions are 16.16 fixed point, and the divisions below round up to the first screen row at
    // or past a box edge. With base 0, step 32768 and view top 0, box rows 10 to 19 give y0 = 20
    // and y1 = 40 - 1 = 39.
    const int64_t need = static_cast<int64_t>(box.top) * 65536 - base;
    const int64_t limit = static_cast<int64_t>(box.bottom + 1) * 65536 - base;
    y0 = box.top <= 0 || need <= 0 ? view.Top() : view.Top() + static_cast<int32_t>((need + step - 1) / step);
    y1 = box.bottom >= lastRow ? view.Bottom() - 1
         : limit <= 0          ? view.Top() - 1
                               : view.Top() + static_cast<int32_t>((limit + step - 1) / step) - 1;
    y0 = std::max(y0, top);
    y1 = std::min(y1, bottom);
    return y0 <= y1;
  };
  constexpr int32_t t = kThickness;
  static_assert(t == 2, "the ends of a run are two columns wide");
  int64_t sumX = 0, sumY = 0, count = 0;
  // A window of three columns slides along, so each step computes just the next column.
  int32_t prev0 = 0, prev1 = 0, cur0 = 0, cur1 = 0, next0 = 0, next1 = 0;
  bool prevIn = false, curIn = false;
  const int32_t first = std::max(view.Left(), 0), last = view.Right() - 1;
  bool nextIn = rows(first, next0, next1);
  for (int32_t x = first; x <= last; ++x) {
    prevIn = curIn, prev0 = cur0, prev1 = cur1;
    curIn = nextIn, cur0 = next0, cur1 = next1;
    nextIn = x < last && rows(x + 1, next0, next1);
    if (!curIn) continue;
    sumX += x, sumY += (cur0 + cur1) / 2, ++count;
    // Near the ends of a run the whole column is edge; elsewhere its top and bottom, reaching to the neighbours'
    // so that a slanting edge stays joined.
    int32_t a = 0, b = 0;
    // Testing two columns away makes both ends kThickness wide: in a run from 10 to 20, columns
    // 10, 11, 19 and 20 are filled whole.
    const bool edge = !prevIn || !nextIn || !rows(x - 2, a, b) || !rows(x + 2, a, b);
    Push(x, cur0 - 1, cur0 - 1, true);
    Push(x, cur1 + 1, cur1 + 1, true);
    // Closes the rim at the side, corners included.
    if (!prevIn) Push(x - 1, cur0 - 1, cur1 + 1, true);
    if (!nextIn) Push(x + 1, cur0 - 1, cur1 + 1, true);
    if (edge) {
      Push(x, cur0, cur1, false);
      continue;
    }
    // Both neighbours are inside here, so their rows are valid. With cur0 = 100, prev0 = 95 and
    // next0 = 104 the top line covers 100 to 104 and meets the next column's line.
    const int32_t reachTop = std::max({cur0 + t - 1, prev0, next0}),
                  reachBottom = std::min({cur1 - t + 1, prev1, next1});
    // Where the two lines meet, one span avoids listing pixels twice.
    if (reachTop >= reachBottom) {
      Push(x, cur0, cur1, false);
    } else {
      Push(x, cur0, reachTop, false);
      Push(x, reachBottom, cur1, false);
    }
  }
  if (count == 0) return false;
  centreX = static_cast<int32_t>(sumX / count);
  centreY = static_cast<int32_t>(sumY / count);
  return true;
}

// A counting sort: count the pixels of each row, sum the counts into start positions, then place
// the pixels.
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
  // Row counts 2, 0, 3 become starts 0, 2, 2, 5; the last entry is the total.
  for (size_t y = 1; y < rowStart_.size(); ++y) rowStart_[y] += rowStart_[y - 1];
  pixels_.resize(rowStart_.back());
  std::vector<uint32_t>& next = rowStart_;  // filled forwards, then shifted back
  // Rims go first so that lines are painted over them where outlines touch or overlap.
  for (int pass = 0; pass < 2; ++pass)
    for (const Span& s : spans_)
      if (s.rim == (pass == 0) && clip(s, y0, y1))
        for (int32_t y = y0; y <= y1; ++y)
          pixels_[next[static_cast<size_t>(y)]++] = static_cast<uint16_t>(s.x | (s.rim ? kRim : 0));
  // Filling moved each start to its row's end, so 0, 2, 2, 5 became 2, 2, 5, 5; shifting by one
  // restores the starts.
  for (size_t y = rowStart_.size() - 1; y > 0; --y) rowStart_[y] = rowStart_[y - 1];
  rowStart_[0] = 0;
  // Neighbouring pixels of a row become runs, drawn as fills: the long top and bottom edges cost little.
  runs_.clear();
  runStart_.assign(rowStart_.size(), 0);
  for (size_t y = 0; y + 1 < rowStart_.size(); ++y) {
    runStart_[y] = static_cast<uint32_t>(runs_.size());
    for (uint32_t i = rowStart_[y]; i < rowStart_[y + 1]; ++i) {
      const uint16_t x = pixels_[i] & ~kRim;
      const bool rim = (pixels_[i] & kRim) != 0;
      // The size test keeps a run from continuing one of the row above. Rim and line pixels never
      // share a run, as their colours differ.
      if (runs_.size() > runStart_[y] && runs_.back().rim == rim && runs_.back().x + runs_.back().length == x)
        ++runs_.back().length;
      else
        runs_.push_back({x, 1, rim});
    }
  }
  // The closing entry gives the last row its end.
  runStart_.back() = static_cast<uint32_t>(runs_.size());
  grouped_ = true;
}

void Outlines::Draw(PixelBuffer& target, uint32_t colour) const {
  const int32_t w = static_cast<int32_t>(target.Width()), h = static_cast<int32_t>(target.Height());
  // An unchanged outline skips the sorting and goes straight to the fills.
  if (!grouped_ || rowStart_.size() != static_cast<size_t>(h) + 1) Group(w, h);
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t begin = runStart_[static_cast<size_t>(y)], end = runStart_[static_cast<size_t>(y) + 1];
    if (begin == end) continue;
    uint32_t* row = target.Row(static_cast<uint32_t>(y));
    for (uint32_t i = begin; i < end; ++i) {
      const Run& r = runs_[i];
      std::fill_n(row + r.x, r.length, r.rim ? 0xFF000000u : colour);
    }
  }
}

}  // namespace velmora
