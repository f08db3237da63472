#pragma once
// What the ray tracer's parts share: hashing for noise, interpolation, rays and hits.
#include <cmath>
#include <cstdint>

#include "Render.h"

namespace world::detail {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kInf = 1e30f;

inline uint32_t Hash(int32_t x, int32_t y, int32_t z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(z) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
inline float Hash01(int32_t x, int32_t y, int32_t z) {
  return static_cast<float>(Hash(x, y, z) & 0xFFFFFF) / 16777215.0f;
}
inline float Smooth(float t) { return t * t * (3 - 2 * t); }
inline float Fract(float x) { return x - std::floor(x); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline V3 MixV(V3 a, V3 b, float t) { return a + (b - a) * t; }

struct Ray {
  V3 o, d;
};

struct Hit {
  float t = kInf;
  int object = -1;
  V3 n;
};

// The nearest hit of a ray with one object before tmax.
bool IntersectObject(const Object& o, const Ray& r, float tmax, Hit& h);
// Signed distance from a point to an object's surface (negative inside).
float Sdf(const Object& o, V3 p);
// A world point in the object's unturned description, and back.
V3 ToObject(const Object& o, V3 p);
V3 FromObject(const Object& o, V3 p);
// A direction likewise.
V3 DirectionToObject(const Object& o, V3 d);
V3 DirectionFromObject(const Object& o, V3 d);

}  // namespace world::detail
