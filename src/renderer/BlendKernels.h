#pragma once
// The blends of the software renderer: one pixel by the device's blend factors, and whole spans of the common
// "over" blend, with an AVX2 form picked at run time where the processor has it. Every form gives the same bytes.
#include <cstdint>

namespace velmora {

enum class Blend : uint32_t { Zero = 1, One = 2, SrcAlpha = 5, InvSrcAlpha = 6 };

namespace blend {

// Exact round(x / 255) for the sums a two-factor blend produces.
uint32_t Div255(uint32_t x);
// Every channel of `pixel`, alpha too, times the same channel of `colour` / 255: a picture drawn in a colour.
uint32_t Tint(uint32_t pixel, uint32_t colour);
// src * sb + dst * db, per channel; the result is opaque.
uint32_t BlendPixel(uint32_t src, uint32_t dst, Blend sb, Blend db);
// Source-alpha over: each source pixel over the destination's.
void OverSpan(uint32_t* __restrict dst, const uint32_t* __restrict src, int n);
// Source-alpha over, each source pixel first tinted by `colour` (every channel, alpha too, times colour's / 255): a
// glyph of white coverage drawn in an ink. The same bytes as the tint and then BlendPixel.
void OverTintedSpan(uint32_t* __restrict dst, const uint32_t* __restrict src, uint32_t colour, int n);
// One colour, with its alpha, over every pixel of the span.
void OverConstantSpan(uint32_t* __restrict dst, uint32_t colour, int n);

}  // namespace blend
}  // namespace velmora
