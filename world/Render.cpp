#include "Render.h"

#include <algorithm>
#include <thread>

namespace world {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kInf = 1e30f;

uint32_t Hash(int32_t x, int32_t y, int32_t z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(z) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float Hash01(int32_t x, int32_t y, int32_t z) { return static_cast<float>(Hash(x, y, z) & 0xFFFFFF) / 16777215.0f; }
float Smooth(float t) { return t * t * (3 - 2 * t); }
float Fract(float x) { return x - std::floor(x); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
V3 MixV(V3 a, V3 b, float t) { return a + (b - a) * t; }

struct Ray {
  V3 o, d;
};

struct Hit {
  float t = kInf;
  int object = -1;
  V3 n;
};

}  // namespace

float Noise3(V3 p) {
  const int32_t xi = static_cast<int32_t>(std::floor(p.x)), yi = static_cast<int32_t>(std::floor(p.y)),
                zi = static_cast<int32_t>(std::floor(p.z));
  const float fx = Smooth(p.x - xi), fy = Smooth(p.y - yi), fz = Smooth(p.z - zi);
  float c[2][2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) c[i][j][k] = Hash01(xi + i, yi + j, zi + k);
  const float x00 = Mix(c[0][0][0], c[1][0][0], fx), x10 = Mix(c[0][1][0], c[1][1][0], fx);
  const float x01 = Mix(c[0][0][1], c[1][0][1], fx), x11 = Mix(c[0][1][1], c[1][1][1], fx);
  return Mix(Mix(x00, x10, fy), Mix(x01, x11, fy), fz);
}

float Fbm(V3 p, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise3(p) * amp;
    norm += amp;
    amp *= 0.5f;
    p = p * 2.03f + V3{17.1f, 5.3f, 9.7f};
  }
  return sum / norm;
}

int Scene::Box(V3 min, V3 max, int mat, int id, bool inside) {
  objects.push_back({Shape::Box, min, max, mat, inside, id, !inside});
  return static_cast<int>(objects.size()) - 1;
}
int Scene::Cylinder(V3 base, float radius, float height, int mat, int id, bool inside) {
  objects.push_back({Shape::Cylinder, base, {radius, height, radius}, mat, inside, id, !inside});
  return static_cast<int>(objects.size()) - 1;
}
int Scene::Cone(V3 base, float radius, float height, float topRadius, int mat, int id) {
  objects.push_back({Shape::Cone, base, {radius, height, topRadius}, mat, false, id, true});
  return static_cast<int>(objects.size()) - 1;
}
int Scene::Sphere(V3 centre, float radius, int mat, int id, bool inside) {
  objects.push_back({Shape::Sphere, centre, {radius, 0, 0}, mat, inside, id, !inside});
  return static_cast<int>(objects.size()) - 1;
}
int Scene::Plane(float height, int mat, int id) {
  objects.push_back({Shape::Plane, {0, height, 0}, {}, mat, false, id, false});
  return static_cast<int>(objects.size()) - 1;
}

namespace {

bool IntersectBox(const Object& o, const Ray& r, float tmax, Hit& h) {
  float t0 = -kInf, t1 = kInf;
  int axis0 = 0, axis1 = 0;
  const float* ro = &r.o.x;
  const float* rd = &r.d.x;
  const float* mn = &o.a.x;
  const float* mx = &o.b.x;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(rd[i]) < 1e-9f) {
      if (ro[i] < mn[i] || ro[i] > mx[i]) return false;
      continue;
    }
    float ta = (mn[i] - ro[i]) / rd[i], tb = (mx[i] - ro[i]) / rd[i];
    if (ta > tb) std::swap(ta, tb);
    if (ta > t0) t0 = ta, axis0 = i;
    if (tb < t1) t1 = tb, axis1 = i;
  }
  if (t0 > t1) return false;
  const float t = o.inside ? t1 : t0;
  const int axis = o.inside ? axis1 : axis0;
  if (t <= 1e-4f || t >= tmax || t >= h.t) return false;
  V3 n{0, 0, 0};
  float* np = &n.x;
  np[axis] = rd[axis] > 0 ? -1.0f : 1.0f;  // facing the ray, whether it enters or, from inside, meets a wall
  h.t = t;
  h.n = n;
  return true;
}

bool IntersectCylinder(const Object& o, const Ray& r, float tmax, Hit& h) {
  const float rad = o.b.x, height = o.b.y;
  const float dx = r.o.x - o.a.x, dz = r.o.z - o.a.z;
  const float a = r.d.x * r.d.x + r.d.z * r.d.z;
  bool found = false;
  if (a > 1e-9f) {
    const float b = 2 * (dx * r.d.x + dz * r.d.z), c = dx * dx + dz * dz - rad * rad;
    const float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const float s = std::sqrt(disc);
      const float roots[2] = {(-b - s) / (2 * a), (-b + s) / (2 * a)};
      for (float t : roots) {
        if (o.inside && t == roots[0] && c < 0) continue;  // inside: only the far wall
        if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
        const float y = r.o.y + t * r.d.y - o.a.y;
        if (y < 0 || y > height) continue;
        const V3 p = r.o + r.d * t;
        V3 n = Norm(V3{p.x - o.a.x, 0, p.z - o.a.z});
        h.t = t;
        h.n = o.inside ? n * -1.0f : n;
        found = true;
        break;
      }
    }
  }
  if (!o.inside && std::fabs(r.d.y) > 1e-9f) {
    for (float capY : {o.a.y, o.a.y + height}) {
      const float t = (capY - r.o.y) / r.d.y;
      if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
      const V3 p = r.o + r.d * t;
      const float ex = p.x - o.a.x, ez = p.z - o.a.z;
      if (ex * ex + ez * ez > rad * rad) continue;
      h.t = t;
      h.n = {0, capY > o.a.y ? 1.0f : -1.0f, 0};
      found = true;
    }
  }
  return found;
}

bool IntersectCone(const Object& o, const Ray& r, float tmax, Hit& h) {
  // A frustum sampled as a stack of cylinders would be slow; solve the quadric instead.
  const float r0 = o.b.x, height = o.b.y, r1 = o.b.z;
  const float k = (r1 - r0) / height;
  const V3 p = r.o - o.a;
  // (px + t dx)^2 + (pz + t dz)^2 = (r0 + k (py + t dy))^2
  const float q = r0 + k * p.y;
  const float a = r.d.x * r.d.x + r.d.z * r.d.z - k * k * r.d.y * r.d.y;
  const float b = 2 * (p.x * r.d.x + p.z * r.d.z - q * k * r.d.y);
  const float c = p.x * p.x + p.z * p.z - q * q;
  bool found = false;
  if (std::fabs(a) > 1e-9f) {
    const float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const float s = std::sqrt(disc);
      float ts[2] = {(-b - s) / (2 * a), (-b + s) / (2 * a)};
      if (ts[0] > ts[1]) std::swap(ts[0], ts[1]);
      for (float t : ts) {
        if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
        const V3 hp = p + r.d * t;
        if (hp.y < 0 || hp.y > height) continue;
        const float rr = r0 + k * hp.y;
        if (rr < 0) continue;
        h.t = t;
        h.n = Norm(V3{hp.x, -k * rr, hp.z});
        found = true;
        break;
      }
    }
  }
  if (std::fabs(r.d.y) > 1e-9f) {
    const float caps[2][2] = {{0, r0}, {height, r1}};
    for (const auto& cap : caps) {
      const float t = (cap[0] - p.y) / r.d.y;
      if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
      const V3 hp = p + r.d * t;
      if (hp.x * hp.x + hp.z * hp.z > cap[1] * cap[1]) continue;
      h.t = t;
      h.n = {0, cap[0] > 0 ? 1.0f : -1.0f, 0};
      found = true;
    }
  }
  return found;
}

bool IntersectSphere(const Object& o, const Ray& r, float tmax, Hit& h) {
  const V3 oc = r.o - o.a;
  const float rad = o.b.x;
  const float b = Dot(oc, r.d), c = Dot(oc, oc) - rad * rad;
  const float disc = b * b - c;
  if (disc < 0) return false;
  const float s = std::sqrt(disc);
  for (float t : {-b - s, -b + s}) {
    if (o.inside && c < 0 && t == -b - s) continue;
    if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
    const V3 p = r.o + r.d * t;
    if (o.inside && p.y < o.a.y) continue;  // a dome: the upper half only
    const V3 n = (p - o.a) * (1.0f / rad);
    h.t = t;
    h.n = o.inside ? n * -1.0f : n;
    return true;
  }
  return false;
}

bool IntersectPlane(const Object& o, const Ray& r, float tmax, Hit& h) {
  if (r.d.y >= -1e-9f) return false;
  const float t = (o.a.y - r.o.y) / r.d.y;
  if (t <= 1e-4f || t >= tmax || t >= h.t) return false;
  h.t = t;
  h.n = {0, 1, 0};
  return true;
}

bool IntersectObject(const Object& o, const Ray& r, float tmax, Hit& h) {
  switch (o.shape) {
    case Shape::Box: return IntersectBox(o, r, tmax, h);
    case Shape::Cylinder: return IntersectCylinder(o, r, tmax, h);
    case Shape::Cone: return IntersectCone(o, r, tmax, h);
    case Shape::Sphere: return IntersectSphere(o, r, tmax, h);
    case Shape::Plane: return IntersectPlane(o, r, tmax, h);
  }
  return false;
}

float Sdf(const Object& o, V3 p) {
  switch (o.shape) {
    case Shape::Box: {
      const V3 c = (o.a + o.b) * 0.5f, e = (o.b - o.a) * 0.5f;
      const V3 q{std::fabs(p.x - c.x) - e.x, std::fabs(p.y - c.y) - e.y, std::fabs(p.z - c.z) - e.z};
      const V3 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
      const float d = Len(m) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
      return o.inside ? -d : d;
    }
    case Shape::Cylinder:
    case Shape::Cone: {
      const float rad = o.shape == Shape::Cone ? (o.b.x + o.b.z) * 0.5f : o.b.x;
      const float dr = std::sqrt((p.x - o.a.x) * (p.x - o.a.x) + (p.z - o.a.z) * (p.z - o.a.z)) - rad;
      const float dy = std::fabs(p.y - (o.a.y + o.b.y * 0.5f)) - o.b.y * 0.5f;
      if (o.inside) return -dr;
      return std::min(std::max(dr, dy), 0.0f) + Len(V3{std::max(dr, 0.0f), std::max(dy, 0.0f), 0});
    }
    case Shape::Sphere: {
      const float d = Len(p - o.a) - o.b.x;
      return o.inside ? (p.y < o.a.y ? kInf : -d) : d;
    }
    case Shape::Plane: return p.y - o.a.y;
  }
  return kInf;
}

class Tracer {
 public:
  Tracer(const Scene& s, const Camera& c, bool draft) : s_(s), c_(c), draft_(draft) {
    // Bounding spheres let most rays skip most objects cheaply; rooms, domes and planes are always tested.
    for (const Object& o : s.objects) {
      Bound b;
      switch (o.shape) {
        case Shape::Box: b = {(o.a + o.b) * 0.5f, Len(o.b - o.a) * 0.5f}; break;
        case Shape::Cylinder:
        case Shape::Cone: {
          const float r = std::max(o.b.x, o.b.z);
          b = {o.a + V3{0, o.b.y * 0.5f, 0}, std::sqrt(r * r + o.b.y * o.b.y * 0.25f)};
          break;
        }
        case Shape::Sphere: b = {o.a, o.b.x}; break;
        case Shape::Plane: break;
      }
      b.always = o.inside || o.shape == Shape::Plane;
      bounds_.push_back(b);
    }
    f_ = c.pinhole ? 512.0f / std::tan(c.fovDegrees * kPi / 360.0f) : static_cast<float>(c.width) / (2 * kPi);
    const float cy = std::cos(c.pitch), sy = std::sin(c.pitch);
    fwd_ = Norm(V3{std::sin(c.yaw) * cy, sy, std::cos(c.yaw) * cy});
    right_ = Norm(Cross(V3{0, 1, 0}, fwd_));
    up_ = Cross(fwd_, right_);
  }

  Ray CameraRay(float col, float row) const {
    const float y = (kHorizonRow - row) / f_;
    if (!c_.pinhole) {
      const float theta = c_.yaw + (col - c_.centreColumn) * 2 * kPi / static_cast<float>(c_.width);
      return {c_.eye, Norm(V3{std::sin(theta), y, std::cos(theta)})};
    }
    const float sx = col <= 512.0f ? col : col - 1.0f;  // column 512 is hidden behind the middle
    const float x = (sx - 512.0f) / f_;
    return {c_.eye, Norm(fwd_ + right_ * x + up_ * y)};
  }

  // False when the ray cannot touch the object's bounding sphere before `tmax`.
  bool MayHit(size_t i, const Ray& r, float tmax) const {
    const Bound& b = bounds_[i];
    if (b.always) return true;
    const V3 oc = r.o - b.c;
    const float half = Dot(oc, r.d), c = Dot(oc, oc) - b.r * b.r;
    if (c > 0 && half > 0) return false;
    const float disc = half * half - c;
    if (disc < 0) return false;
    return -half - std::sqrt(disc) < tmax;
  }

  Hit Trace(const Ray& r, float tmax = kInf) const {
    Hit h;
    for (size_t i = 0; i < s_.objects.size(); ++i)
      if (MayHit(i, r, std::min(tmax, h.t)) && IntersectObject(s_.objects[i], r, tmax, h))
        h.object = static_cast<int>(i);
    return h;
  }

  bool Occluded(V3 p, V3 d, float dist) const {
    const Ray r{p, d};
    Hit h;
    h.t = dist;
    for (size_t i = 0; i < s_.objects.size(); ++i)
      if (s_.objects[i].castsShadow && MayHit(i, r, dist) && IntersectObject(s_.objects[i], r, dist, h)) return true;
    return false;
  }

  float Ao(V3 p, V3 n) const {
    if (draft_) return 1.0f;
    float occ = 0, w = 1.0f;
    for (int i = 1; i <= 4; ++i) {
      const float d = 0.12f * static_cast<float>(i * i);
      const V3 q = p + n * d;
      float sd = kInf;
      for (size_t k = 0; k < s_.objects.size(); ++k) {
        const Bound& b = bounds_[k];
        if (!b.always && Len(q - b.c) - b.r > d) continue;  // too far to occlude at this tap
        sd = std::min(sd, Sdf(s_.objects[k], q));
      }
      occ += w * std::max(0.0f, d - sd);
      w *= 0.55f;
    }
    return std::clamp(1.0f - 1.6f * occ, 0.25f, 1.0f);
  }

  V3 Albedo(const Material& m, V3 p, V3 n, V3& emission, float& shine) const {
    emission = m.emission;
    shine = m.shine;
    const V3 q = p * (1.0f / m.scale);
    V3 c = m.colour;
    switch (m.pattern) {
      case Pattern::Plain: break;
      case Pattern::Stone: c = c * (0.7f + 0.55f * Fbm(q * 3.0f, 4)); break;
      case Pattern::Plaster: c = c * (0.88f + 0.2f * Fbm(q * 6.0f, 3)); break;
      case Pattern::Blocks: {
        // Masonry on whichever vertical face this is: courses of blocks with mortar between them.
        const float u = std::fabs(n.x) > std::fabs(n.z) ? q.z : q.x;
        const float row = std::floor(q.y / 0.45f);
        const float uu = u / 0.9f + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
        const float fu = Fract(uu), fv = Fract(q.y / 0.45f);
        const float mortar = (fu < 0.04f || fu > 0.96f || fv < 0.07f || fv > 0.95f) ? 0.55f : 1.0f;
        const float tint = 0.8f + 0.35f * Hash01(static_cast<int>(std::floor(uu)), static_cast<int>(row), 3);
        c = c * (tint * mortar * (0.75f + 0.4f * Fbm(q * 4.0f, 3)));
        break;
      }
      case Pattern::Tiles: {
        const float fu = Fract(q.x / 0.8f), fv = Fract(q.z / 0.8f);
        const float grout = (fu < 0.03f || fu > 0.97f || fv < 0.03f || fv > 0.97f) ? 0.5f : 1.0f;
        const float tint = 0.75f + 0.4f * Hash01(static_cast<int>(std::floor(q.x / 0.8f)),
                                                 static_cast<int>(std::floor(q.z / 0.8f)), 7);
        c = c * (tint * grout * (0.8f + 0.3f * Fbm(q * 5.0f, 3)));
        break;
      }
      case Pattern::Wood: {
        const float grain = Fract((q.x + q.z) * 2.0f + 6.0f * Fbm(V3{q.x * 0.5f, q.y * 8.0f, q.z * 0.5f}, 3));
        const float plank = Fract(q.y / 0.25f) < 0.04f ? 0.6f : 1.0f;
        c = c * ((0.75f + 0.35f * grain) * plank);
        break;
      }
      case Pattern::Metal: c = c * (0.8f + 0.25f * Noise3(V3{q.x * 40, q.y * 2, q.z * 40})); break;
      case Pattern::Gold:
      case Pattern::Bronze: c = c * (0.8f + 0.3f * Fbm(q * 8.0f, 2)); break;
      case Pattern::Grass: c = c * (0.65f + 0.6f * Fbm(q * 9.0f, 4)); break;
      case Pattern::Leaves: c = c * (0.55f + 0.7f * Fbm(q * 7.0f, 3)); break;
      case Pattern::Water: c = c * (0.85f + 0.2f * Noise3(q * 6.0f)); break;
      case Pattern::Sky: break;
      case Pattern::Flame: {
        // Hotter and yellower low in the flame, redder and flickering towards its tips.
        const float h = std::clamp((p.y - m.decalMin.y) / std::max(0.01f, m.decalMax.y - m.decalMin.y), 0.0f, 1.0f);
        const float flicker = 0.55f + 0.9f * Fbm(V3{q.x * 5.0f, q.y * 2.5f, q.z * 5.0f}, 3);
        const V3 hot{1.0f, 0.85f, 0.45f}, cool{0.9f, 0.28f, 0.05f};
        emission = (hot + (cool - hot) * h) * (m.emission.x * flicker * (1.1f - 0.6f * h));
        break;
      }
    }
    if (m.decal != nullptr && m.pattern != Pattern::Flame && Dot(n, m.decalNormal) > 0.9f) {
      // Faces along z use world x for u, faces along x use world z.
      const bool alongZ = std::fabs(m.decalNormal.z) > 0.5f;
      const float pu = alongZ ? p.x : p.z, u0 = alongZ ? m.decalMin.x : m.decalMin.z,
                  u1 = alongZ ? m.decalMax.x : m.decalMax.z;
      float u = (pu - u0) / (u1 - u0);
      if ((alongZ && m.decalNormal.z > 0) || (!alongZ && m.decalNormal.x < 0)) u = 1.0f - u;
      const float v = (m.decalMax.y - p.y) / (m.decalMax.y - m.decalMin.y);
      if (u >= 0 && u < 1 && v >= 0 && v < 1) {
        const auto& d = *m.decal;
        const uint32_t px = std::min(d.Width() - 1, static_cast<uint32_t>(u * d.Width()));
        const uint32_t py = std::min(d.Height() - 1, static_cast<uint32_t>(v * d.Height()));
        const float a = static_cast<float>(d.At(px, py) >> 24) / 255.0f;
        c = MixV(c, m.decalInk, a);
      }
    }
    return c;
  }

  V3 Sky(V3 d) const {
    const float t = std::clamp(d.y * 1.6f + 0.1f, 0.0f, 1.0f);
    V3 c = MixV(s_.skyHorizon, s_.skyTop, t);
    for (const Light& l : s_.lights)
      if (l.sun) {
        const float a = std::max(0.0f, Dot(d, Norm(l.position)));
        c = c + l.colour * (std::pow(a, 400.0f) * 4.0f + std::pow(a, 12.0f) * 0.25f);
      }
    if (d.y > 0.02f) {  // a few soft clouds
      const V3 q{d.x / (d.y + 0.1f), 0, d.z / (d.y + 0.1f)};
      const float cloud = std::clamp((Fbm(q * 1.3f, 4) - 0.5f) * 2.5f, 0.0f, 1.0f);
      c = MixV(c, V3{0.95f, 0.95f, 0.97f}, cloud * std::min(1.0f, d.y * 4));
    }
    return c;
  }

  V3 Shade(const Ray& r, const Hit& h, uint32_t pixelSeed) const {
    if (h.object < 0) return Sky(r.d);
    const Object& o = s_.objects[static_cast<size_t>(h.object)];
    const Material& m = s_.materials[static_cast<size_t>(o.material)];
    const V3 p = r.o + r.d * h.t;
    const V3 n = h.n;
    V3 emission;
    float shine;
    const V3 albedo = Albedo(m, p, n, emission, shine);
    const V3 base = p + n * 0.002f;
    const float ao = Ao(base, n);
    V3 light = s_.ambient * ao;
    V3 highlight{0, 0, 0};
    for (const Light& l : s_.lights) {
      V3 toLight = l.sun ? Norm(l.position) : l.position - base;
      const float dist = l.sun ? 1000.0f : Len(toLight);
      toLight = toLight * (1.0f / Len(toLight));
      const float ndl = Dot(n, toLight);
      if (ndl <= 0) continue;
      // Soft shadows: a few rays to points on the light's disc, the disc turned per pixel.
      const V3 side = Norm(Cross(toLight, std::fabs(toLight.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0}));
      const V3 side2 = Cross(toLight, side);
      const float angle = static_cast<float>(pixelSeed % 16) * (kPi / 8.0f);
      float visible = 0;
      const int kSamples = draft_ ? 1 : 2;
      for (int i = 0; i < kSamples; ++i) {
        const float a = angle + static_cast<float>(i) * (2 * kPi / kSamples);
        const float rr = l.radius * (i == 0 ? 0.35f : 0.85f);
        const V3 target = l.sun ? toLight * dist + (side * std::cos(a) + side2 * std::sin(a)) * (rr * dist)
                                : l.position + (side * std::cos(a) + side2 * std::sin(a)) * rr - base;
        const float td = Len(target);
        if (!Occluded(base, target * (1.0f / td), td - 0.01f)) visible += 1.0f;
      }
      visible /= kSamples;
      if (visible <= 0) continue;
      const float atten = l.sun ? 1.0f : 1.0f / (1.0f + dist * dist * 0.08f);
      light = light + l.colour * (ndl * atten * visible);
      if (shine > 0) {
        const V3 half = Norm(toLight - r.d);
        highlight = highlight + l.colour * (shine * std::pow(std::max(0.0f, Dot(n, half)), 40.0f) * atten * visible);
      }
    }
    V3 c = albedo * light + highlight + emission;
    if (s_.fogDensity > 0) c = MixV(c, s_.fogColour, 1.0f - std::exp(-s_.fogDensity * h.t));
    return c;
  }

  V3 Sample(float col, float row, uint32_t seed, int& id) const {
    const Ray r = CameraRay(col, row);
    const Hit h = Trace(r);
    id = h.object < 0 ? -1 : s_.objects[static_cast<size_t>(h.object)].id * 4096 + h.object;
    return Shade(r, h, seed);
  }

 private:
  const Scene& s_;
  const Camera& c_;
  struct Bound {
    V3 c;
    float r = 0;
    bool always = true;
  };
  std::vector<Bound> bounds_;
  bool draft_;
  float f_;
  V3 fwd_, right_, up_;
};

uint32_t ToPixel(V3 c, float exposure) {
  auto ch = [exposure](float v) {
    v *= exposure;
    v = v / (1.0f + v * 0.35f);  // gentle shoulder keeps highlights from clipping hard
    v = std::pow(std::clamp(v, 0.0f, 1.0f), 1.0f / 2.2f);
    return static_cast<uint32_t>(std::lround(v * 255.0f));
  };
  return 0xFF000000u | (ch(c.x) << 16) | (ch(c.y) << 8) | ch(c.z);
}

}  // namespace

velmora::PixelBuffer RenderPanorama(const Scene& scene, const Camera& camera, int threads, bool draft) {
  const int w = camera.width, h = kPanoramaHeight;
  const int cols = camera.pinhole ? 1025 : w;
  std::vector<V3> colour(static_cast<size_t>(cols) * h);
  std::vector<int> ids(static_cast<size_t>(cols) * h);
  const Tracer tracer(scene, camera, draft);
  auto run = [&](const std::function<void(int)>& rowJob) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        for (int y = t; y < h; y += threads) rowJob(y);
      });
    for (auto& th : pool) th.join();
  };
  // A first sample through every pixel centre.
  run([&](int y) {
    for (int x = 0; x < cols; ++x) {
      const uint32_t seed = (static_cast<uint32_t>(x) * 7 + static_cast<uint32_t>(y) * 13) ^ 0x5bd1e995u;
      colour[static_cast<size_t>(y) * cols + x] = tracer.Sample(
          static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, seed, ids[static_cast<size_t>(y) * cols + x]);
    }
  });
  // More samples where edges or strong contrast meet.
  velmora::PixelBuffer out(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  run([&](int y) {
    for (int x = 0; x < cols; ++x) {
      const size_t i = static_cast<size_t>(y) * cols + x;
      bool edge = false;
      if (draft) {
        out.Row(static_cast<uint32_t>(y))[x] = ToPixel(colour[i], scene.exposure);
        continue;
      }
      const float lum = colour[i].x + colour[i].y + colour[i].z;
      const int nx[4] = {x - 1, x + 1, x, x};
      const int ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4 && !edge; ++k) {
        const int xx = camera.pinhole ? std::clamp(nx[k], 0, cols - 1) : (nx[k] + cols) % cols;
        const int yy = std::clamp(ny[k], 0, h - 1);
        const size_t j = static_cast<size_t>(yy) * cols + xx;
        const float l2 = colour[j].x + colour[j].y + colour[j].z;
        edge = ids[j] != ids[i] || std::fabs(l2 - lum) > 0.25f * std::max(0.2f, lum);
      }
      V3 c = colour[i];
      if (edge) {
        static const float kOffsets[4][2] = {{0.25f, 0.15f}, {0.75f, 0.35f}, {0.35f, 0.85f}, {0.85f, 0.65f}};
        int dummy;
        for (const auto& o : kOffsets)
          c = c + tracer.Sample(static_cast<float>(x) + o[0], static_cast<float>(y) + o[1],
                                static_cast<uint32_t>(x * 31 + y * 17 + static_cast<int>(o[0] * 8)), dummy);
        c = c * 0.2f;
      }
      out.Row(static_cast<uint32_t>(y))[x] = ToPixel(c, scene.exposure);
    }
  });
  if (camera.pinhole) {
    // Beyond the shown columns: the close-up mirrored and dimmed, so the picture stays a panorama.
    for (int y = 0; y < h; ++y)
      for (int x = cols; x < w; ++x) {
        const uint32_t p = out.Row(static_cast<uint32_t>(y))[std::max(0, 2 * cols - 1 - x) % cols];
        out.Row(static_cast<uint32_t>(y))[x] = 0xFF000000u | ((p >> 1) & 0x7F7F7F);
      }
  }
  return out;
}

int ColumnOf(const Camera& camera, V3 point) {
  const V3 v = point - camera.eye;
  if (camera.pinhole) {
    const float cy = std::cos(camera.pitch), sy = std::sin(camera.pitch);
    const V3 fwd = Norm(V3{std::sin(camera.yaw) * cy, sy, std::cos(camera.yaw) * cy});
    const V3 right = Norm(Cross(V3{0, 1, 0}, fwd));
    const float f = 512.0f / std::tan(camera.fovDegrees * kPi / 360.0f);
    const float sx = 512.0f + f * Dot(v, right) / std::max(0.01f, Dot(v, fwd));
    return static_cast<int>(sx < 512.0f ? sx : sx + 1.0f);
  }
  float theta = std::atan2(v.x, v.z) - camera.yaw;
  while (theta < -kPi) theta += 2 * kPi;
  while (theta > kPi) theta -= 2 * kPi;
  const int col = camera.centreColumn + static_cast<int>(std::lround(theta * camera.width / (2 * kPi)));
  return ((col % camera.width) + camera.width) % camera.width;
}

std::vector<PictureRect> ProjectBox(const Camera& camera, V3 min, V3 max) {
  // Points along every edge, since straight edges bend in a cylindrical picture.
  float minC = kInf, maxC = -kInf, minR = kInf, maxR = -kInf;
  const float f = camera.pinhole ? 512.0f / std::tan(camera.fovDegrees * kPi / 360.0f)
                                 : static_cast<float>(camera.width) / (2 * kPi);
  const float cy = std::cos(camera.pitch), sy = std::sin(camera.pitch);
  const V3 fwd = Norm(V3{std::sin(camera.yaw) * cy, sy, std::cos(camera.yaw) * cy});
  const V3 right = Norm(Cross(V3{0, 1, 0}, fwd));
  const V3 up = Cross(fwd, right);
  const V3 centre = (min + max) * 0.5f - camera.eye;
  float centreTheta = std::atan2(centre.x, centre.z);
  while (centreTheta - camera.yaw < -kPi) centreTheta += 2 * kPi;
  while (centreTheta - camera.yaw > kPi) centreTheta -= 2 * kPi;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j)
      for (int k = 0; k <= 8; ++k) {
        const int onFace = (i == 0 || i == 8) + (j == 0 || j == 8) + (k == 0 || k == 8);
        if (onFace < 2) continue;
        const V3 p{Mix(min.x, max.x, i / 8.0f), Mix(min.y, max.y, j / 8.0f), Mix(min.z, max.z, k / 8.0f)};
        const V3 v = p - camera.eye;
        float col, row;
        if (camera.pinhole) {
          const float depth = std::max(0.01f, Dot(v, fwd));
          const float sx = 512.0f + f * Dot(v, right) / depth;
          col = sx < 512.0f ? sx : sx + 1.0f;
          row = kHorizonRow - f * Dot(v, up) / depth;
        } else {
          // Angles are measured from the box's own centre, so a box behind the camera does not wrap apart.
          float theta = std::atan2(v.x, v.z) - centreTheta;
          while (theta < -kPi) theta += 2 * kPi;
          while (theta > kPi) theta -= 2 * kPi;
          theta += centreTheta - camera.yaw;
          col = camera.centreColumn + theta * camera.width / (2 * kPi);
          row = kHorizonRow - f * v.y / std::max(0.01f, std::sqrt(v.x * v.x + v.z * v.z));
        }
        minC = std::min(minC, col), maxC = std::max(maxC, col);
        minR = std::min(minR, row), maxR = std::max(maxR, row);
      }
  const int top = std::clamp(static_cast<int>(std::floor(minR)), 70, 769);
  const int bottom = std::clamp(static_cast<int>(std::ceil(maxR)), 70, 769);
  int left = static_cast<int>(std::floor(minC)), rightCol = static_cast<int>(std::ceil(maxC));
  std::vector<PictureRect> rects;
  if (camera.pinhole) {
    rects.push_back({std::clamp(left, 0, 1024), top, std::clamp(rightCol, 0, 1024), bottom});
    return rects;
  }
  const int w = camera.width;
  while (left >= w) left -= w, rightCol -= w;
  while (rightCol < 0) left += w, rightCol += w;
  if (left < 0) {
    rects.push_back({left + w, top, w - 1, bottom});
    rects.push_back({0, top, std::min(rightCol, w - 1), bottom});
  } else if (rightCol >= w) {
    rects.push_back({left, top, w - 1, bottom});
    rects.push_back({0, top, rightCol - w, bottom});
  } else {
    rects.push_back({left, top, rightCol, bottom});
  }
  return rects;
}

}  // namespace world
