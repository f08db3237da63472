#include "renderer/BlendKernels.h"

#include <immintrin.h>

#include <algorithm>

namespace velmora::blend {

uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t Factor(Blend b, uint32_t srcAlpha) {
  switch (b) {
    case Blend::Zero: return 0;
    case Blend::One: return 255;
    case Blend::SrcAlpha: return srcAlpha;
    case Blend::InvSrcAlpha: return 255 - srcAlpha;
  }
  return 255;
}

uint32_t Tint(uint32_t pixel, uint32_t colour) {
  uint32_t m = 0;
  for (int shift = 0; shift <= 24; shift += 8)
    m |= Div255(((pixel >> shift) & 0xFF) * ((colour >> shift) & 0xFF)) << shift;
  return m;
}

uint32_t BlendPixel(uint32_t src, uint32_t dst, Blend sb, Blend db) {
  uint32_t a = src >> 24;
  uint32_t fs = Factor(sb, a), fd = Factor(db, a);
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= std::min<uint32_t>(255, Div255(s * fs + d * fd)) << shift;
  }
  return out;
}

// Blend spans work byte-wise in 16-bit lanes, which every x86-64 vector unit multiplies natively;
// AVX2 clones are picked at run time where the processor has them.
inline uint8_t Div255Byte(uint16_t x) {
  x = static_cast<uint16_t>(x + 128);
  return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// ThreadSanitizer instruments the clones' resolver, which the loader runs before the sanitizer is up, and Windows'
// loader has no resolvers at all: one plain (SSE2) function there.
#if defined(__SANITIZE_THREAD__) || defined(_WIN32)
#define VELMORA_AVX2_CLONES
#else
#define VELMORA_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif

VELMORA_AVX2_CLONES void OverSpan(uint32_t* __restrict dst, const uint32_t* __restrict src, int n) {
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
  for (int i = 0; i < n; ++i) {
    const uint16_t a = s[4 * i + 3], ia = static_cast<uint16_t>(255 - a);
    for (int k = 0; k < 4; ++k) d[4 * i + k] = Div255Byte(static_cast<uint16_t>(s[4 * i + k] * a + d[4 * i + k] * ia));
  }
  for (int i = 0; i < n; ++i) dst[i] |= 0xFF000000u;
}

VELMORA_AVX2_CLONES void OverTintedSpan(uint32_t* __restrict dst, const uint32_t* __restrict src, uint32_t colour,
                                        int n) {
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
  const uint16_t tint[4] = {static_cast<uint16_t>(colour & 0xFF), static_cast<uint16_t>((colour >> 8) & 0xFF),
                            static_cast<uint16_t>((colour >> 16) & 0xFF), static_cast<uint16_t>(colour >> 24)};
  for (int i = 0; i < n; ++i) {
    const uint16_t a = Div255Byte(static_cast<uint16_t>(s[4 * i + 3] * tint[3])), ia = static_cast<uint16_t>(255 - a);
    if (a == 0) continue;  // most of a glyph's cell: the frame shows through unchanged (its x byte is 255 already)
    for (int k = 0; k < 3; ++k) {
      const uint16_t v = Div255Byte(static_cast<uint16_t>(s[4 * i + k] * tint[k]));
      d[4 * i + k] = Div255Byte(static_cast<uint16_t>(v * a + d[4 * i + k] * ia));
    }
    d[4 * i + 3] = 0xFF;
  }
}

// The scalar form, for the tail of a span and processors without AVX2.
static void OverConstantBytes(uint8_t* d, const uint16_t share[4], uint16_t ia, int bytes) {
  for (int j = 0; j < bytes; ++j) d[j] = Div255Byte(static_cast<uint16_t>(share[j & 3] + d[j] * ia));
}

// Eight pixels a step. Each 16-bit word of a pixel holds two channels (b and g, r and x), split by a mask and a
// shift rather than byte shuffles; round(x / 255) is one multiply-high: (x + 128) * 257 >> 16 equals Div255Byte
// for every sum a blend makes (at most 255 * 255 + 128).
__attribute__((target("avx2"))) static int OverConstantAvx2(uint32_t* dst, const uint16_t share[4], uint16_t ia,
                                                            int n) {
  const __m256i weight = _mm256_set1_epi16(static_cast<int16_t>(ia));
  const __m256i low = _mm256_set1_epi32(static_cast<int32_t>((share[0] + 128u) | (share[2] + 128u) << 16));
  const __m256i high = _mm256_set1_epi32(static_cast<int32_t>((share[1] + 128u) | (share[3] + 128u) << 16));
  const __m256i byteMask = _mm256_set1_epi16(0x00FF), by257 = _mm256_set1_epi16(257);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    const __m256i v = _mm256_loadu_si256(p);
    __m256i lo = _mm256_and_si256(v, byteMask), hi = _mm256_srli_epi16(v, 8);
    lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(lo, weight), low), by257);
    hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(hi, weight), high), by257);
    _mm256_storeu_si256(p, _mm256_or_si256(lo, _mm256_slli_epi16(hi, 8)));
  }
  return i;
}

void OverConstantSpan(uint32_t* __restrict dst, uint32_t colour, int n) {
  const uint16_t a = colour >> 24, ia = static_cast<uint16_t>(255 - a);
  // Per byte of a pixel (b, g, r, x): the source's share, already weighted. The back buffer's x byte is
  // always 255 and stays 255: 255 * a + 255 * (255 - a) = 255 * 255.
  const uint16_t share[4] = {static_cast<uint16_t>((colour & 0xFF) * a),
                             static_cast<uint16_t>(((colour >> 8) & 0xFF) * a),
                             static_cast<uint16_t>(((colour >> 16) & 0xFF) * a), static_cast<uint16_t>(255 * a)};
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const int done = avx2 ? OverConstantAvx2(dst, share, ia, n) : 0;
  OverConstantBytes(reinterpret_cast<uint8_t*>(dst + done), share, ia, (n - done) * 4);
}
}  // namespace velmora::blend
