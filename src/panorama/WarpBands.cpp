// A warped frame drawn in bands of screen rows, taken from the top by one thread and from the bottom by another,
// each blending the picture rows its bands need into its own ring.
#include <algorithm>

#include "panorama/Warp.h"
#include "system/Worker.h"

namespace velmora::warp {
namespace {

// Makes blended rows [from, to) of the ring, four or two at a time where it can: each group's tables are read once
// for them all.
void MakeBlended(const Frame& f, uint32_t* ring, int32_t from, int32_t to, End end) {
  const int32_t ahead = end == End::Top ? 2 : -2;  // per pair of rows made together: where the next ones lie
  const Rows& r = *f.rows;
  const int32_t n = f.endColumn < 0 ? r.columns : std::min(f.endColumn, r.columns);
  const int32_t lastRow = f.pictureRows - 1;
  const auto pictureRow = [&](int32_t k) {
    return f.picture + static_cast<size_t>(std::min(r.firstRow + k, lastRow)) * f.picturePitch;
  };
  int32_t k = from;
  for (; k + 3 < to; k += 4) {
    const uint32_t* rows[4] = {pictureRow(k), pictureRow(k + 1), pictureRow(k + 2), pictureRow(k + 3)};
    uint32_t* outs[4] = {ring + RingOffset(r, k), ring + RingOffset(r, k + 1), ring + RingOffset(r, k + 2),
                         ring + RingOffset(r, k + 3)};
    BlendAcross4(*f.columns, rows, outs, f.firstColumn, n, ahead * 2);
  }
  for (; k + 1 < to; k += 2)
    BlendAcross2(*f.columns, pictureRow(k), pictureRow(k + 1), ring + RingOffset(r, k), ring + RingOffset(r, k + 1),
                 f.firstColumn, n, ahead);
  if (k < to) BlendAcross(*f.columns, pictureRow(k), ring + RingOffset(r, k), f.firstColumn, n, ahead);
}

}  // namespace

void Bands::Reset(int32_t from, int32_t to) {
  from_ = from;
  to_ = std::max(from, to);
  count_ = (to_ - from_ + kRows - 1) / kRows;
  open_.store(false, std::memory_order_relaxed);
  taken_.store(0, std::memory_order_relaxed);
}

void Bands::Open() { open_.store(true, std::memory_order_release); }

bool Bands::Take(uint64_t one, int32_t& from, int32_t& to) {
  while (!open_.load(std::memory_order_acquire)) SpinPause();  // the caller opens as soon as the columns are made
  uint64_t t = taken_.load(std::memory_order_relaxed);
  for (;;) {
    const uint64_t top = t & 0xFFFFFFFFu, bottom = t >> 32;
    if (top + bottom >= static_cast<uint64_t>(count_)) return false;
    if (taken_.compare_exchange_weak(t, t + one, std::memory_order_relaxed)) {
      const auto band = static_cast<int32_t>(one == 1 ? top : static_cast<uint64_t>(count_) - 1 - bottom);
      from = from_ + band * kRows;
      to = std::min(from + kRows, to_);
      return true;
    }
  }
}

bool Bands::TakeTop(int32_t& from, int32_t& to) { return Take(1, from, to); }
bool Bands::TakeBottom(int32_t& from, int32_t& to) { return Take(uint64_t{1} << 32, from, to); }

void DrawBands(const Frame& f, Bands& bands, End end, uint32_t* ring) {
  const Rows& r = *f.rows;
  const int32_t n = f.endColumn < 0 ? f.drawnColumns : std::min(f.endColumn, f.drawnColumns);
  const auto draw = [&](int32_t y) {
    BlendDown(r, ring, y, f.view + static_cast<size_t>(y - f.viewRow) * f.viewPitch, f.firstColumn, n);
  };
  int32_t from = 0, to = 0;
  if (end == End::Top) {
    // Blended rows are made as the screen rows first need them; rows [first, ready) are in the ring.
    int32_t ready = -1;
    while (bands.TakeTop(from, to)) {
      if (ready < 0) ready = r.rowsFirst[static_cast<size_t>(from)];
      for (int32_t y = from; y < to; ++y) {
        const int32_t needed = r.rowsNeeded[static_cast<size_t>(y)];
        if (ready < needed) {
          // A multiple of four rows: the rows past those needed now are needed by the next few screen rows anyway.
          const int32_t made = needed + ((ready - needed) & 3);
          MakeBlended(f, ring, ready, made, End::Top);
          ready = made;
        }
        draw(y);
      }
    }
    return;
  }
  // From the bottom up: rows [low, ...) are in the ring, made downwards as the screen rows climb.
  int32_t low = -1;
  while (bands.TakeBottom(from, to)) {
    if (low < 0) low = r.rowsNeeded[static_cast<size_t>(to - 1)];
    for (int32_t y = to - 1; y >= from; --y) {
      const int32_t first = r.rowsFirst[static_cast<size_t>(y)];
      if (first < low) {
        const int32_t made = std::max(first - ((first - low) & 3), 0);
        MakeBlended(f, ring, made, low, End::Bottom);
        low = made;
      }
      draw(y);
    }
  }
}
}  // namespace velmora::warp
