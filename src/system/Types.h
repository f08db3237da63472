#pragma once
// Result codes and small value types shared by the platform layer and the game.
#include <cstdint>

namespace velmora {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

inline constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
inline constexpr bool Failed(HRESULT hr) { return hr < 0; }
// A bool is not a result code: testing one as if it were would read success as failure.
bool Succeeded(bool) = delete;
bool Failed(bool) = delete;

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// A rectangle whose edges all belong to it: the hit areas of boards, panels and hotspots.
struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool Contains(int32_t x, int32_t y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

struct Vector2 {
  float x = 0.0f, y = 0.0f;
};

}  // namespace velmora
