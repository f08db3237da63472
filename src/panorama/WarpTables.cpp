// The tables a warp reads: per picture size, where each screen pixel looks down its column; per frame, which
// picture columns each screen column blends.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "panorama/Warp.h"

namespace velmora::warp {

Rows MakeRows(std::vector<int32_t> base, std::vector<int32_t> step, int32_t screenRows, int32_t pictureHeight) {
  Rows r;
  r.columns = static_cast<int32_t>(base.size());
  r.base = std::move(base);
  r.step = std::move(step);
  r.lastFixed = std::max(pictureHeight - 1, 0) << 16;
  if (r.columns == 0 || screenRows <= 0) return r;
  // Steps are positive, so each column's source row grows down the view: its ends bound it.
  int32_t lowest = INT32_MAX, highest = 0;
  for (int32_t i = 0; i < r.columns; ++i) {
    lowest = std::min(lowest, SourceRow(r, i, 0) >> 16);
    highest = std::max(highest, SourceRow(r, i, screenRows - 1) >> 16);
  }
  r.firstRow = lowest;
  // Each pixel's lower row, and the rows the vector path loads past a group's first.
  r.blendedRows = highest - lowest + kMaxReach + 2;
  r.rowsNeeded.resize(static_cast<size_t>(screenRows));
  r.rowReach.resize(static_cast<size_t>(screenRows));
  r.rowsFirst.resize(static_cast<size_t>(screenRows));
  const Path path = CurrentPath();
  const int32_t group = std::max(Lanes(path), 1), groups = r.columns / group;
  bool vector = path != Path::Plain && r.columns % group == 0;
  if (vector) r.groupRow.resize(static_cast<size_t>(screenRows) * static_cast<size_t>(groups));
  int32_t span = 1;
  for (int32_t y = 0; y < screenRows; ++y) {
    int32_t reach = 0, lastRead = 0, firstRead = INT32_MAX;
    for (int32_t g = 0; g * group < r.columns; ++g) {
      int32_t least = INT32_MAX, most = 0;
      for (int32_t i = g * group; i < std::min((g + 1) * group, r.columns); ++i) {
        const int32_t row = (SourceRow(r, i, y) >> 16) - lowest;
        least = std::min(least, row);
        most = std::max(most, row);
      }
      reach = std::max(reach, most - least);
      firstRead = std::min(firstRead, least);
      lastRead = std::max(lastRead, most + 1);
      if (vector && g < groups)
        r.groupRow[static_cast<size_t>(y) * static_cast<size_t>(groups) + static_cast<size_t>(g)] = least;
    }
    if (reach > kMaxReach) vector = false;
    r.rowReach[static_cast<size_t>(y)] = static_cast<uint8_t>(std::min(reach, kMaxReach));
    // The vector path reads up to reach + 1 rows past each group's first.
    r.rowsNeeded[static_cast<size_t>(y)] = std::min(lastRead + kMaxReach + 1, r.blendedRows);
    r.rowsFirst[static_cast<size_t>(y)] = firstRead;
    // Rows made for this screen row (up to three past what it reads, to make them in fours) must not overwrite the
    // earliest it still reads.
    span = std::max(span, r.rowsNeeded[static_cast<size_t>(y)] - firstRead + 3);
  }
  r.ringRows = 1;
  while (r.ringRows < span) r.ringRows *= 2;
  if (vector)
    r.path = path;
  else
    r.groupRow.clear();
  return r;
}

namespace {

// Each screen column's two picture columns and the weight of the second.
void WrapColumns(Columns& c, float position, const std::vector<float>& offsets, int32_t width) {
  const size_t n = offsets.size();
  c.x0.resize(n);  // the same sizes every frame: no allocation after the first
  c.x1.resize(n);
  c.fx.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const float sx = position + offsets[i];
    const float whole = std::floor(sx);
    int32_t x0 = static_cast<int32_t>(whole);
    if (x0 >= width)  // a view is within a turn of the picture: one wrap is all it takes, without a division
      x0 -= width;
    else if (x0 < 0)
      x0 += width;
    if (x0 < 0 || x0 >= width) x0 = ((x0 % width) + width) % width;
    c.x0[i] = x0;
    c.x1[i] = x0 + 1 == width ? 0 : x0 + 1;  // no seam at the wrap
    c.fx[i] = static_cast<uint8_t>(std::min((sx - whole) * 64.0f, 63.0f));
  }
}

// Where group g's columns lie in the two loads that bring its pixels, and whether those loads may be used.
void PlaceGroup(Columns& c, size_t g, size_t group, Path path) {
  const int32_t window = static_cast<int32_t>(group) * 2;  // the pixels two loads bring
  const size_t first = g * group;
  const int32_t start = c.x0[first];
  // Both loads stay inside the row's allocation. AVX-512's masked loads stop at the picture's last pixel instead
  // and go on from its first, so its groups may also cross the seam.
  const bool wraps = path == Path::Avx512 && c.width >= window;
  bool fits = wraps || start + window <= c.pitch;
  for (size_t k = 0; k < group; ++k) {
    int32_t offset = c.x0[first + k] - start;
    if (wraps && offset < 0) offset += c.width;
    fits = fits && offset >= 0 && offset + 1 < window && (wraps || c.x1[first + k] == c.x0[first + k] + 1);
    c.groupIndex[first + k] = std::clamp(offset, 0, window - 2);
  }
  c.groupStart[g] = fits ? start : -1;
  const int32_t left = c.width - start;  // pixels from the group's first to the picture's right end
  c.groupKeep[g] = left >= window ? ~0u >> (32 - window) : (1u << std::max(left, 0)) - 1;
}

// Per group two 64-byte vectors of weight pairs, in the byte unpacks' order: per 128-bit lane, the low unpack brings
// its pixels 0 and 1 together and the high unpack its pixels 2 and 3.
void WeighGroupAvx512(Columns& c, size_t g, size_t group) {
  const size_t first = g * group;
  uint8_t* pairs = c.groupPairs.data() + g * 128;
  for (size_t k = 0; k < group; ++k) {
    const uint64_t f = c.fx[first + k], pair = (64 - f) | f << 8;  // bytes (64 - f, f), one per channel
    const uint64_t channels = pair * 0x0001000100010001u;
    std::memcpy(pairs + ((k & 2) ? 64 : 0) + (k / 4) * 16 + (k & 1) * 8, &channels, 8);
  }
}

void WeighGroupAvx2(Columns& c, size_t g, size_t group) {
  const size_t first = g * group;
  for (size_t k = 0; k < group; ++k) c.groupWeights[first + k] = (uint32_t{c.fx[first + k]} << 9) * 0x10001u;
}

}  // namespace

void FillColumns(Columns& c, float position, const std::vector<float>& offsets, int32_t width, int32_t pitch) {
  WrapColumns(c, position, offsets, width);
  const size_t n = offsets.size();
  const Path path = CurrentPath();
  c.pitch = pitch;
  c.width = width;
  const size_t group = static_cast<size_t>(Lanes(path)), groups = group == 0 ? 0 : n / group;
  c.path = path;
  c.groupStart.resize(groups);
  c.groupKeep.resize(groups);
  c.groupIndex.resize(groups * group);
  c.groupWeights.resize(path == Path::Avx2 ? groups * group : 0);
  c.groupPairs.resize(path == Path::Avx512 ? groups * 128 : 0);
  for (size_t g = 0; g < groups; ++g) {
    PlaceGroup(c, g, group, path);
    if (path == Path::Avx512)
      WeighGroupAvx512(c, g, group);
    else
      WeighGroupAvx2(c, g, group);
  }
}

}  // namespace velmora::warp
