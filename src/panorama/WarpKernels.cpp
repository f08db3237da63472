// The warp's arithmetic: the plain path and its AVX2 and AVX-512 forms, which give the same pixels, and the choice
// between them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "panorama/Warp.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMORA_WARP_X86 1
// GCC 12's AVX-512 headers start some intrinsics from a deliberately undefined register and warn about it.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif

namespace velmora::warp {
namespace {

// (a * (64 - f) + b * f + 32) / 64 per channel: the same rounding the vector path's multiply-high gives.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 64 - f;
  const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00200020u) >> 6) & 0x00FF00FFu;
  const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00200020u) >> 6) & 0x00FF00FFu;
  return rb | ag << 8;
}

void AcrossPlain(const Columns& c, const uint32_t* row, uint32_t* out, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    const size_t k = static_cast<size_t>(i);
    out[i] = Mix(row[c.x0[k]], row[c.x1[k]], c.fx[k]);
  }
}

void DownPlain(const Rows& r, const uint32_t* blended, int32_t y, uint32_t* out, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    const int32_t sy = SourceRow(r, i, y), top = (sy >> 16) - r.firstRow;
    const uint32_t* column = blended + i;
    out[i] = Mix(column[RingOffset(r, top)], column[RingOffset(r, top + 1)], static_cast<uint32_t>(sy >> 10) & 63) |
             0xFF000000u;
  }
}

#ifdef VELMORA_WARP_X86
// The row after next is read soon: ask for its pixels now, as the hardware does not guess a stride of a whole picture
// row. `ahead` is that row's distance in bytes: down the picture, or up it for the rows drawn from the bottom. (Past
// the picture's ends the hint is simply dropped.)
inline void PrefetchRowsAhead(const uint32_t* row, int32_t start, intptr_t ahead) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(row + start) + static_cast<uintptr_t>(ahead);
  // A group's pixels span about one cache line. An address, not a pointer into the row: it may lie past the
  // picture's end, where pointer arithmetic may not go.
  _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0);  // NOLINT(performance-no-int-to-ptr)
}
inline intptr_t AheadBytes(const Columns& c, int32_t rows) { return intptr_t{rows} * c.pitch * 4; }

// Each channel a + (b - a) * f / 64, rounded as the plain path rounds: with `w` holding f << 9 in every 16-bit word,
// the rounding multiply-high gives ((b - a) * f + 32) >> 6. The blue and red channels are mixed in the low bytes of
// their words, green and alpha shifted down into them; no byte shuffles.
__attribute__((target("avx2"))) inline __m256i Mix8(__m256i a, __m256i b, __m256i w) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i aRb = _mm256_and_si256(a, low), bRb = _mm256_and_si256(b, low);
  const __m256i aAg = _mm256_srli_epi16(a, 8), bAg = _mm256_srli_epi16(b, 8);
  const __m256i rb = _mm256_add_epi16(aRb, _mm256_mulhrs_epi16(_mm256_sub_epi16(bRb, aRb), w));
  const __m256i ag = _mm256_add_epi16(aAg, _mm256_mulhrs_epi16(_mm256_sub_epi16(bAg, aAg), w));
  return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

// The weight words for 16.16 source rows: the fraction's top six bits, f << 9, in both words of each pixel.
__attribute__((target("avx2"))) inline __m256i RowWeights8(__m256i sy) {
  const __m256i f9 = _mm256_and_si256(_mm256_srli_epi32(sy, 1), _mm256_set1_epi32(63 << 9));
  return _mm256_or_si256(f9, _mm256_slli_epi32(f9, 16));
}

__attribute__((target("avx2"))) void AcrossAvx2(const Columns& c, const uint32_t* row, uint32_t* out, int32_t first,
                                                int32_t n, int32_t aheadRows) {
  const intptr_t ahead = AheadBytes(c, aheadRows);
  constexpr int32_t kGroup = kAvx2Lanes;
  const int32_t groups = n / kGroup;
  const __m256i seven = _mm256_set1_epi32(7), one = _mm256_set1_epi32(1);
  // The table's fields in locals: the stores to `out` could alias them as far as the compiler knows.
  const int32_t *starts = c.groupStart.data(), *indices = c.groupIndex.data();
  const uint32_t* weights = c.groupWeights.data();
  for (int32_t g = first / kGroup; g < groups; ++g) {
    const int32_t start = starts[g];
    if (start < 0) {
      AcrossPlain(c, row, out, g * kGroup, (g + 1) * kGroup);
      continue;
    }
    PrefetchRowsAhead(row, start, ahead);
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start + 8));
    const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices + static_cast<size_t>(g) * kGroup));
    const __m256i i1 = _mm256_add_epi32(i0, one);
    const __m256i a = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, i0), _mm256_permutevar8x32_epi32(hi, i0),
                                         _mm256_cmpgt_epi32(i0, seven));
    const __m256i b = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, i1), _mm256_permutevar8x32_epi32(hi, i1),
                                         _mm256_cmpgt_epi32(i1, seven));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + static_cast<size_t>(g) * kGroup));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<size_t>(g) * kGroup), Mix8(a, b, w));
  }
  // GCC leaves the upper halves dirty on the way out, which slows the SSE code that runs next.
  _mm256_zeroupper();
  AcrossPlain(c, row, out, std::max(groups * kGroup, first), n);
}

// `Reach`: on this row no group's pixels start more than this many blended rows past the group's first.
template <int Reach>
__attribute__((target("avx2"))) void DownAvx2(const Rows& r, const uint32_t* blended, int32_t y, uint32_t* out,
                                              int32_t first, int32_t n) {
  constexpr int32_t kGroup = kAvx2Lanes;
  const int32_t groups = n / kGroup, allGroups = r.columns / kGroup;
  const __m256i zero = _mm256_setzero_si256(), last = _mm256_set1_epi32(r.lastFixed), yv = _mm256_set1_epi32(y);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  // The table's fields in locals: the stores to `out` could alias them as far as the compiler knows.
  const int32_t* groupRow = &r.groupRow[static_cast<size_t>(y) * static_cast<size_t>(allGroups)];
  const int32_t *bases = r.base.data(), *steps = r.step.data(), firstRow = r.firstRow;
  const size_t ringMask = static_cast<size_t>(r.ringRows - 1), columns = static_cast<size_t>(r.columns);
  for (int32_t g = first / kGroup; g < groups; ++g) {
    const size_t x = static_cast<size_t>(g) * kGroup;
    const __m256i base = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bases + x));
    const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + x));
    __m256i sy = _mm256_add_epi32(base, _mm256_mullo_epi32(yv, step));
    sy = _mm256_min_epi32(_mm256_max_epi32(sy, zero), last);
    const int32_t m = groupRow[g];
    const __m256i d = _mm256_sub_epi32(_mm256_srai_epi32(sy, 16), _mm256_set1_epi32(firstRow + m));
    __m256i rows[Reach + 2];
    for (int k = 0; k < Reach + 2; ++k)
      rows[k] = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(blended + (static_cast<size_t>(m + k) & ringMask) * columns + x));
    __m256i top = rows[0], bottom = rows[1];
    for (int k = 0; k < Reach; ++k) {
      const __m256i past = _mm256_cmpgt_epi32(d, _mm256_set1_epi32(k));
      top = _mm256_blendv_epi8(top, rows[k + 1], past);
      bottom = _mm256_blendv_epi8(bottom, rows[k + 2], past);
    }
    const __m256i mixed = Mix8(top, bottom, RowWeights8(sy));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(mixed, alpha));
  }
  _mm256_zeroupper();
  DownPlain(r, blended, y, out, std::max(groups * kGroup, first), n);
}

// The same mix as bytes: each channel pair (a, b) interleaved and multiplied by (64 - f, f) in one step, then
// (x + 32) >> 6 as a rounding multiply-high by 512. `wLo` and `wHi` hold the weight pairs in the order the two byte
// unpacks put the pixels: per 128-bit lane, its first two pixels and its last two.
__attribute__((target("avx512f,avx512bw"))) inline __m512i Mix16(__m512i a, __m512i b, __m512i wLo, __m512i wHi) {
  const __m512i round = _mm512_set1_epi16(1 << 9);
  const __m512i lo = _mm512_mulhrs_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, b), wLo), round);
  const __m512i hi = _mm512_mulhrs_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, b), wHi), round);
  return _mm512_packus_epi16(lo, hi);
}

// The weight pairs for 16.16 source rows: f, the fraction's top six bits, as the word (64 - f) | f << 8, copied to
// each channel of its pixel in the unpacks' order.
__attribute__((target("avx512f,avx512bw"))) inline void RowWeights16(__m512i sy, __m512i& wLo, __m512i& wHi) {
  const __m512i pair =
      _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(sy, 10), _mm512_set1_epi16(255)), _mm512_set1_epi16(64));
  wLo = _mm512_shuffle_epi8(pair, _mm512_set4_epi32(0x05040504, 0x05040504, 0x01000100, 0x01000100));
  wHi = _mm512_shuffle_epi8(pair, _mm512_set4_epi32(0x0D0C0D0C, 0x0D0C0D0C, 0x09080908, 0x09080908));
}

// `Count` picture rows at once (one, two or four), sharing each group's table loads.
template <int Count>
__attribute__((target("avx512f,avx512bw"))) void AcrossAvx512(const Columns& c, const uint32_t* const* rows,
                                                              uint32_t* const* outs, int32_t first, int32_t n,
                                                              int32_t aheadRows) {
  const intptr_t ahead = AheadBytes(c, aheadRows);
  constexpr int32_t kGroup = kAvx512Lanes;
  const int32_t groups = n / kGroup;
  const __m512i one = _mm512_set1_epi32(1);
  // The table's fields in locals: the stores to `out` could alias them as far as the compiler knows.
  const int32_t *starts = c.groupStart.data(), *indices = c.groupIndex.data(), width = c.width;
  const uint32_t* keeps = c.groupKeep.data();
  const uint8_t* pairs = c.groupPairs.data();
  const uint32_t* row[Count];
  uint32_t* out[Count];
  for (int k = 0; k < Count; ++k) row[k] = rows[k], out[k] = outs[k];
  for (int32_t g = first / kGroup; g < groups; ++g) {
    const int32_t start = starts[g];
    if (start < 0) {
      for (int k = 0; k < Count; ++k) AcrossPlain(c, row[k], out[k], g * kGroup, (g + 1) * kGroup);
      continue;
    }
    const uint32_t keep = keeps[g];
    const __m512i i0 = _mm512_loadu_si512(indices + static_cast<size_t>(g) * kGroup);
    const __m512i i1 = _mm512_add_epi32(i0, one);
    const __m512i wLo = _mm512_loadu_si512(pairs + static_cast<size_t>(g) * 128);
    const __m512i wHi = _mm512_loadu_si512(pairs + static_cast<size_t>(g) * 128 + 64);
    for (int k = 0; k < Count; ++k) {
      PrefetchRowsAhead(row[k], start, ahead);
      // Near the picture's right end the loads stop at its last pixel, and a group across the seam takes the pixels
      // past it from the row's start (the lanes at and past `left` read `row + lane - left`).
      __m512i lo, hi;
      if (keep == 0xFFFFFFFFu) {  // most groups: plain loads are cheaper than masked ones
        lo = _mm512_loadu_si512(row[k] + start);
        hi = _mm512_loadu_si512(row[k] + start + 16);
      } else {
        lo = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(keep), row[k] + start);
        hi = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(keep >> 16), row[k] + start + 16);
        const uintptr_t wrapped = reinterpret_cast<uintptr_t>(row[k]) - static_cast<uintptr_t>(width - start) * 4;
        // Masked loads from before the row's start (only its wrapped lanes are read): an address, since a pointer
        // may not be moved before the row.
        lo = _mm512_mask_loadu_epi32(lo, static_cast<__mmask16>(~keep),
                                     reinterpret_cast<const void*>(wrapped));  // NOLINT(performance-no-int-to-ptr)
        hi = _mm512_mask_loadu_epi32(hi, static_cast<__mmask16>(~keep >> 16),
                                     reinterpret_cast<const void*>(wrapped + 64));  // NOLINT(performance-no-int-to-ptr)
      }
      const __m512i a = _mm512_permutex2var_epi32(lo, i0, hi);
      const __m512i b = _mm512_permutex2var_epi32(lo, i1, hi);
      _mm512_storeu_si512(out[k] + g * kGroup, Mix16(a, b, wLo, wHi));
    }
  }
  _mm256_zeroupper();
  for (int k = 0; k < Count; ++k) AcrossPlain(c, row[k], out[k], std::max(groups * kGroup, first), n);
}

template <int Reach>
__attribute__((target("avx512f,avx512bw"))) void DownAvx512(const Rows& r, const uint32_t* blended, int32_t y,
                                                            uint32_t* out, int32_t first, int32_t n) {
  constexpr int32_t kGroup = kAvx512Lanes;
  const int32_t groups = n / kGroup, allGroups = r.columns / kGroup;
  const __m512i zero = _mm512_setzero_si512(), last = _mm512_set1_epi32(r.lastFixed), yv = _mm512_set1_epi32(y);
  const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const int32_t* groupRow = &r.groupRow[static_cast<size_t>(y) * static_cast<size_t>(allGroups)];
  const int32_t *bases = r.base.data(), *steps = r.step.data(), firstRow = r.firstRow;
  const size_t ringMask = static_cast<size_t>(r.ringRows - 1), columns = static_cast<size_t>(r.columns);
  for (int32_t g = first / kGroup; g < groups; ++g) {
    const size_t x = static_cast<size_t>(g) * kGroup;
    const __m512i step = _mm512_loadu_si512(steps + x);
    __m512i sy = _mm512_add_epi32(_mm512_loadu_si512(bases + x), _mm512_mullo_epi32(yv, step));
    sy = _mm512_min_epi32(_mm512_max_epi32(sy, zero), last);
    const int32_t m = groupRow[g];
    const __m512i d = _mm512_sub_epi32(_mm512_srai_epi32(sy, 16), _mm512_set1_epi32(firstRow + m));
    __m512i rows[Reach + 2];
    for (int k = 0; k < Reach + 2; ++k)
      rows[k] = _mm512_loadu_si512(blended + (static_cast<size_t>(m + k) & ringMask) * columns + x);
    __m512i top = rows[0], bottom = rows[1];
    for (int k = 0; k < Reach; ++k) {
      const __mmask16 past = _mm512_cmpgt_epi32_mask(d, _mm512_set1_epi32(k));
      top = _mm512_mask_mov_epi32(top, past, rows[k + 1]);
      bottom = _mm512_mask_mov_epi32(bottom, past, rows[k + 2]);
    }
    __m512i wLo, wHi;
    RowWeights16(sy, wLo, wHi);
    const __m512i mixed = Mix16(top, bottom, wLo, wHi);
    _mm512_storeu_si512(out + x, _mm512_or_si512(mixed, alpha));
  }
  _mm256_zeroupper();
  DownPlain(r, blended, y, out, std::max(groups * kGroup, first), n);
}

using DownKernel = void (*)(const Rows&, const uint32_t*, int32_t, uint32_t*, int32_t, int32_t);
// One version per reach, so a row near the horizon, where a group's pixels start on one or two rows, pays for no more.
constexpr DownKernel kDownAvx2[kMaxReach + 1] = {DownAvx2<0>, DownAvx2<1>, DownAvx2<2>, DownAvx2<3>, DownAvx2<4>};
constexpr DownKernel kDownAvx512[kMaxReach + 1] = {DownAvx512<0>, DownAvx512<1>, DownAvx512<2>, DownAvx512<3>,
                                                   DownAvx512<4>};

Path Best() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return Path::Avx512;
  return __builtin_cpu_supports("avx2") ? Path::Avx2 : Path::Plain;
}
#else
Path Best() { return Path::Plain; }
#endif

Path current = Best();

}  // namespace

Path BestPath() { return Best(); }
Path CurrentPath() { return current; }
void UsePath(Path path) { current = std::min(path, Best()); }
void BlendAcross(const Columns& c, const uint32_t* pictureRow, uint32_t* out, int32_t first, int32_t n,
                 int32_t aheadRows) {
#ifdef VELMORA_WARP_X86
  if (c.path == Path::Avx512) return AcrossAvx512<1>(c, &pictureRow, &out, first, n, aheadRows);
  if (c.path == Path::Avx2) return AcrossAvx2(c, pictureRow, out, first, n, aheadRows);
#endif
  AcrossPlain(c, pictureRow, out, first, n);
}

void BlendAcross2(const Columns& c, const uint32_t* rowA, const uint32_t* rowB, uint32_t* outA, uint32_t* outB,
                  int32_t first, int32_t n, int32_t aheadRows) {
#ifdef VELMORA_WARP_X86
  if (c.path == Path::Avx512) {
    const uint32_t* rows[2] = {rowA, rowB};
    uint32_t* outs[2] = {outA, outB};
    return AcrossAvx512<2>(c, rows, outs, first, n, aheadRows);
  }
#endif
  BlendAcross(c, rowA, outA, first, n, aheadRows);
  BlendAcross(c, rowB, outB, first, n, aheadRows);
}

void BlendAcross4(const Columns& c, const uint32_t* const* rows, uint32_t* const* outs, int32_t first, int32_t n,
                  int32_t aheadRows) {
#ifdef VELMORA_WARP_X86
  if (c.path == Path::Avx512) return AcrossAvx512<4>(c, rows, outs, first, n, aheadRows);
#endif
  BlendAcross2(c, rows[0], rows[1], outs[0], outs[1], first, n, aheadRows);
  BlendAcross2(c, rows[2], rows[3], outs[2], outs[3], first, n, aheadRows);
}

void BlendDown(const Rows& r, const uint32_t* blended, int32_t y, uint32_t* out, int32_t first, int32_t n) {
#ifdef VELMORA_WARP_X86
  const int32_t reach = r.rowReach[static_cast<size_t>(y)];
  if (r.path == Path::Avx512) return kDownAvx512[reach](r, blended, y, out, first, n);
  if (r.path == Path::Avx2) return kDownAvx2[reach](r, blended, y, out, first, n);
#endif
  DownPlain(r, blended, y, out, first, n);
}
}  // namespace velmora::warp
