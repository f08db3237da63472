// Shading (materials, lights, shadows, occlusion, fog, anti-aliasing) and the threaded driver over a panorama.
#include "Render.h"

#include <algorithm>
#include <thread>

#include "RenderMath.h"

namespace world {
namespace {

using namespace detail;

constexpr float kFlicker = 0.6f;  // how far a flame's noise sways through one loop of its flicker
constexpr float kClimb = 2.2f;    // how far its tongues rise through one loop (noise units, 4 a metre of flame)
// A light's most channel, after its fall and the angle, below which it is left out of a point's light (a step of
// the picture's darkest levels is about 0.002), and below which one hard shadow ray serves.
constexpr float kFaint = 0.0025f, kDim = 0.04f;

// Flagstones of uneven sizes on a horizontal face: the tint of the stone `q` lies on, mortar dark between stones.
// `edge` (when given) is how near the mortar the point lies, 0 in the joint to 1 inside a stone.
float PavingCell(V3 q, float* edge) {
  // The nearest and second nearest of jittered points on a grid: stones are their cells (Voronoi).
  const float gx = std::floor(q.x), gz = std::floor(q.z);
  float d1 = kInf, d2 = kInf;
  int best = 0;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = static_cast<int>(gx) + dx, cz = static_cast<int>(gz) + dz;
      const float px = static_cast<float>(cx) + 0.15f + 0.7f * Hash01(cx, cz, 11);
      const float pz = static_cast<float>(cz) + 0.15f + 0.7f * Hash01(cx, cz, 12);
      const float d = (px - q.x) * (px - q.x) + (pz - q.z) * (pz - q.z);
      if (d < d1) {
        d2 = d1, d1 = d, best = static_cast<int>(Hash(cx, cz, 13) & 0xFFFF);
      } else if (d < d2) {
        d2 = d;
      }
    }
  const float joint = std::sqrt(d2) - std::sqrt(d1);
  const float inside = Smooth(std::clamp(joint / 0.06f, 0.0f, 1.0f));
  if (edge != nullptr) *edge = inside;
  const float tint = 0.78f + 0.36f * static_cast<float>(best) / 65535.0f;
  return (0.5f + 0.5f * inside) * tint * (0.82f + 0.3f * Fbm(q * 4.0f, 3));
}

// Masonry on whichever face `n` is: courses of blocks (on walls) or squares (Tiles, on floors), each with its own
// tint and hue, their edges chipped, mortar between them. `edge` is metres from the nearest joint's lip (negative in
// the joint).
struct Joint {
  float edge, tint, hue;
};
Joint Masonry(const Material& m, V3 p, V3 n) {
  const bool tiles = m.pattern == Pattern::Tiles;
  const float length = 0.6f * m.scale, height = (tiles ? 0.6f : 0.3f) * m.scale;
  const float across = tiles ? p.x : (std::fabs(n.x) > std::fabs(n.z) ? p.z : p.x);
  const float up = tiles ? p.z : p.y;
  const float row = std::floor(up / height);
  const int r = static_cast<int>(row);
  // Half-bond courses, each shifted a little more or less, so no two courses line up the same.
  const float shift = tiles ? 0.0f : (r % 2 ? 0.5f : 0.0f) + 0.18f * (Hash01(r, 5, 19) - 0.5f);
  const float uu = across / length + shift;
  const int col = static_cast<int>(std::floor(uu));
  const float fu = Fract(uu) * length, fv = (up / height - row) * height;
  float d = std::min({fu, length - fu, fv, height - fv});
  // Chips: the lip eaten away in places, more on some blocks than on others.
  const float chip = Fbm(p * (14.0f / m.scale) + V3{static_cast<float>(col), static_cast<float>(r), 0}, 2);
  d -= 0.025f * m.scale * std::max(0.0f, chip - 0.52f) * (0.5f + Hash01(col, r, 23));
  const float mortar = 0.007f * m.scale;
  return {d - mortar, 0.8f + 0.34f * Hash01(col, r, 3), Hash01(col, r, 29)};
}

// How far a pattern's surface stands out at `p` (metres): joints sunk, edges rounded and chipped, grain and furrows.
float Height(const Material& m, V3 p, V3 n) {
  const V3 q = p * (1.0f / m.scale);
  const float depth = 0.012f * m.scale * m.bump;
  switch (m.pattern) {
    case Pattern::Blocks:
    case Pattern::Tiles: {
      const Joint j = Masonry(m, p, n);
      if (j.edge < 0) return -depth;
      return depth * (Smooth(std::min(1.0f, j.edge / (0.02f * m.scale))) + 0.12f * Fbm(q * 26.0f, 2));
    }
    case Pattern::Paving: {
      float edge;
      PavingCell(q, &edge);
      return depth * (edge + 0.15f * Fbm(q * 20.0f, 2));
    }
    case Pattern::Stone: return depth * 0.4f * Fbm(q * 9.0f, 3);
    case Pattern::Plaster: return depth * 0.12f * Fbm(q * 14.0f, 2);
    case Pattern::Wood: return depth * 0.1f * Fbm(V3{q.x * 3.0f, q.y * 40.0f, q.z * 3.0f}, 2);
    case Pattern::Bark: return depth * 1.5f * Fbm(V3{q.x * 9.0f, q.y * 1.2f, q.z * 9.0f}, 3);
    case Pattern::Leaves: return depth * 3.0f * (Fbm(q * 7.0f, 3) + 0.4f * Noise3(q * 38.0f));
    case Pattern::Grass: return depth * 0.6f * Fbm(q * 30.0f, 2);
    case Pattern::Cloth: {  // soft folds hanging down the cloth
      const float across = std::fabs(n.x) > std::fabs(n.z) ? p.z : p.x;
      return depth * 0.8f * std::sin(across * 14.0f + 2.0f * Fbm(p * 2.0f, 2));
    }
    default: return 0.0f;
  }
}

// The normal the pattern's relief gives a face: the slope of its height across the face.
V3 Relief(const Material& m, V3 p, V3 n) {
  switch (m.pattern) {
    case Pattern::Blocks:
    case Pattern::Tiles:
    case Pattern::Paving:
    case Pattern::Stone:
    case Pattern::Plaster:
    case Pattern::Wood:
    case Pattern::Bark:
    case Pattern::Leaves:
    case Pattern::Grass:
    case Pattern::Cloth: break;
    default: return n;
  }
  if (m.bump <= 0) return n;
  const float e = 0.003f * m.scale;
  const V3 t1 = Norm(Cross(n, std::fabs(n.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0})), t2 = Cross(n, t1);
  const float h0 = Height(m, p, n);
  const float g1 = (Height(m, p + t1 * e, n) - h0) / e, g2 = (Height(m, p + t2 * e, n) - h0) / e;
  return Norm(n - t1 * g1 - t2 * g2);
}

// A pixel sample's place in the picture (columns and rows, fractional).
struct Pixel {
  float col, row;
};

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
        case Shape::Ellipsoid: b = {o.a, std::max({o.b.x, o.b.y, o.b.z})}; break;
        case Shape::Plane: break;
      }
      if (o.turned) b.c = FromObject(o, b.c);
      b.always = o.inside || o.shape == Shape::Plane;
      bounds_.push_back(b);
    }
    Build();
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
    h.t = tmax;
    for (const int i : always_)
      if (IntersectObject(s_.objects[static_cast<size_t>(i)], r, h.t, h)) h.object = i;
    Walk(r, h.t, [&](int i) {
      if (MayHit(static_cast<size_t>(i), r, h.t) && IntersectObject(s_.objects[static_cast<size_t>(i)], r, h.t, h))
        h.object = i;
      return false;
    });
    if (h.object < 0) h.t = kInf;
    return h;
  }

  // Whether anything that casts a shadow lies on the way from `p` along `d` before `dist`.
  bool Occluded(V3 p, V3 d, float dist) const {
    const Ray r{p, d};
    Hit h;
    h.t = dist;
    for (const int i : always_) {
      const Object& o = s_.objects[static_cast<size_t>(i)];
      if (o.castsShadow && IntersectObject(o, r, dist, h)) return true;
    }
    bool blocked = false;
    float reach = dist;
    Walk(r, reach, [&](int i) {
      const Object& o = s_.objects[static_cast<size_t>(i)];
      blocked = o.castsShadow && MayHit(static_cast<size_t>(i), r, dist) && IntersectObject(o, r, dist, h);
      return blocked;
    });
    return blocked;
  }

  // Contact shadow where things meet (the foot of a wall, a pot on the floor): the bounce darkens larger corners
  // already, so only a hand's breadth round the point is looked at.
  float Ao(V3 p, V3 n) const {
    if (draft_) return 1.0f;
    // Only objects within reach of the farthest tap can occlude any tap (a tap lies d from p, and skips objects
    // more than d away): found once for the three.
    constexpr float kTaps[3] = {0.04f, 0.12f, 0.26f}, kWeights[3] = {1.0f, 0.7f, 0.45f};
    constexpr float kFarthest = kTaps[2];
    constexpr size_t kMost = 256;
    int nearby[kMost];
    size_t count = 0;
    bool all = false;
    for (const int i : always_) nearby[count++] = i;
    Near(p, 2 * kFarthest + 1e-3f, [&](int i) {
      if (count == kMost) {
        all = true;
        return true;
      }
      const Bound& b = bounds_[static_cast<size_t>(i)];
      if (Len(p - b.c) - b.r <= 2 * kFarthest + 1e-3f) nearby[count++] = i;
      return false;
    });
    float occ = 0;
    for (int i = 0; i < 3; ++i) {
      const float d = kTaps[i];
      const V3 q = p + n * d;
      float sd = kInf;
      for (size_t j = 0; j < (all ? s_.objects.size() : count); ++j) {
        const size_t k = all ? j : static_cast<size_t>(nearby[j]);
        const Bound& b = bounds_[k];
        if (!b.always && Len(q - b.c) - b.r > d) continue;  // too far to occlude at this tap
        sd = std::min(sd, Sdf(s_.objects[k], q));
      }
      occ += kWeights[i] * std::clamp((d - sd) / d, 0.0f, 1.0f);
    }
    return std::clamp(1.0f - 0.55f * occ / (kWeights[0] + kWeights[1] + kWeights[2]), 0.4f, 1.0f);
  }

  // `footprint`: how wide one pixel falls on the surface here (metres), so a decal is averaged over it, not aliased.
  V3 Albedo(const Material& m, V3 p, V3 n, V3& emission, float& shine, float footprint = 0.0f) const {
    emission = m.emission;
    shine = m.shine;
    const V3 q = p * (1.0f / m.scale);
    V3 c = m.colour;
    switch (m.pattern) {
      case Pattern::Plain: break;
      case Pattern::Stone: c = c * (0.7f + 0.55f * Fbm(q * 3.0f, 4)); break;
      case Pattern::Plaster: c = c * (0.88f + 0.2f * Fbm(q * 6.0f, 3)); break;
      case Pattern::Blocks:
      case Pattern::Tiles: {
        const Joint j = Masonry(m, p, n);
        const float wear = 0.82f + 0.36f * Fbm(p * (0.9f / m.scale) + V3{3, 7, 1}, 3);  // stains no wall repeats
        const V3 tinted = c * V3{1.0f + 0.07f * (j.hue - 0.5f), 1.0f, 1.0f - 0.09f * (j.hue - 0.5f)};
        const V3 block = tinted * (j.tint * wear * (0.86f + 0.22f * Fbm(q * 7.0f, 3)));
        const V3 mortar = MixV(c, V3{0.55f, 0.53f, 0.5f}, 0.45f) * 0.62f;
        // Edges a little darker and dustier than a block's face: worn, not painted on.
        c = j.edge < 0 ? mortar : block * (0.88f + 0.12f * Smooth(std::clamp(j.edge / (0.03f * m.scale), 0.0f, 1.0f)));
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
      case Pattern::Leaves: {
        // Clumps of leaves, lighter and yellower where they stand out, dark gaps between the clumps.
        const float clump = Fbm(q * 7.0f, 3), leaf = Noise3(q * 38.0f);
        const float gap = Smooth(std::clamp((clump - 0.32f) * 4.0f, 0.0f, 1.0f));
        c = MixV(c * 0.35f, c * V3{1.05f + 0.25f * leaf, 1.0f + 0.15f * leaf, 0.8f}, gap) * (0.75f + 0.5f * clump);
        break;
      }
      case Pattern::Water: c = c * (0.85f + 0.2f * Noise3(q * 6.0f)); break;
      case Pattern::Cloth: {
        const float band = Fract(q.y);
        const float weave = 0.9f + 0.1f * std::sin(p.x * 900.0f) * std::sin(p.y * 900.0f + p.z * 900.0f);
        c = (band < 0.12f || (band > 0.2f && band < 0.24f) ? m.colour2 : c) *
            (weave * (0.85f + 0.25f * Fbm(q * 5.0f, 3)));
        break;
      }
      case Pattern::Bark: {
        const float furrow = Fbm(V3{q.x * 9.0f, q.y * 1.2f, q.z * 9.0f}, 4);
        c = c * (0.45f + 0.8f * Smooth(std::clamp(furrow * 1.4f - 0.2f, 0.0f, 1.0f)));
        break;
      }
      case Pattern::Marble: {
        const float vein = std::fabs(std::sin((q.x + q.z) * 3.0f + q.y * 1.5f + 7.0f * Fbm(q * 1.5f, 4)));
        c = MixV(m.colour2, c, Smooth(std::clamp(vein * 2.5f, 0.0f, 1.0f))) * (0.92f + 0.12f * Fbm(q * 9.0f, 2));
        break;
      }
      case Pattern::Paving: {
        const float cell = PavingCell(q, nullptr);
        c = c * cell;
        break;
      }
      case Pattern::Ceramic: {
        const float band = Fract(q.y * 2.0f);
        c = (band > 0.45f && band < 0.6f ? m.colour2 : c) * (0.9f + 0.15f * Fbm(q * 12.0f, 2));
        break;
      }
      case Pattern::Sky:
      case Pattern::Flame: break;  // the flame is light without a surface: see ShadeFlame
      case Pattern::Window: {
        // Panes of a sky paler towards the horizon, between dark lead cames: bright, but never one white block.
        const float u = std::fabs(n.x) > std::fabs(n.z) ? p.z : p.x;
        const float t = std::clamp((p.y - m.decalMin.y) / std::max(0.01f, m.decalMax.y - m.decalMin.y), 0.0f, 1.0f);
        const V3 horizon{1.15f, 1.12f, 1.05f}, zenith{0.42f, 0.62f, 1.1f};
        const V3 sky = (horizon + (zenith - horizon) * t) * (0.85f + 0.3f * Fbm(V3{u * 1.5f, p.y * 3.0f, 0.5f}, 3));
        const float fu = Fract(u / 0.4f), fv = Fract(p.y / 0.44f);
        const bool came = fu < 0.05f || fu > 0.95f || fv < 0.05f || fv > 0.95f;
        emission = came ? V3{0.03f, 0.03f, 0.03f} : sky;
        c = came ? V3{0.12f, 0.12f, 0.12f} : V3{0, 0, 0};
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
        // A box of taps as wide as the pixel's footprint in the decal's pixels, up to 6 x 6.
        const float across = footprint * static_cast<float>(d.Width()) / std::fabs(u1 - u0);
        const int taps = std::clamp(static_cast<int>(std::ceil(across)), 1, 6);
        const float spread = across / static_cast<float>(d.Width());
        const float spreadV = footprint / std::fabs(m.decalMax.y - m.decalMin.y);
        float a = 0;
        for (int ty = 0; ty < taps; ++ty)
          for (int tx = 0; tx < taps; ++tx) {
            const float du = taps == 1 ? 0.0f : (static_cast<float>(tx) / static_cast<float>(taps - 1) - 0.5f) * spread;
            const float dv =
                taps == 1 ? 0.0f : (static_cast<float>(ty) / static_cast<float>(taps - 1) - 0.5f) * spreadV;
            const float su = std::clamp(u + du, 0.0f, 0.9999f), sv = std::clamp(v + dv, 0.0f, 0.9999f);
            const uint32_t px = static_cast<uint32_t>(su * static_cast<float>(d.Width()));
            const uint32_t py = static_cast<uint32_t>(sv * static_cast<float>(d.Height()));
            a += static_cast<float>(d.At(px, py) >> 24) / 255.0f;
          }
        c = MixV(c, m.decalInk, a / static_cast<float>(taps * taps));
      }
    }
    return c;
  }

  // `sun`: with the sun's disc and glare (the bounce leaves them out: the sun lights as a light already).
  V3 Sky(V3 d, bool sun = true) const {
    const float t = std::clamp(d.y * 1.6f + 0.1f, 0.0f, 1.0f);
    V3 c = MixV(s_.skyHorizon, s_.skyTop, t);
    for (const Light& l : s_.lights)
      if (l.sun && sun) {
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

  // A flame is light without a surface: its shape only bounds a glowing volume, marched through from where the ray
  // enters to where it leaves (or meets a log or coal inside). In it, tongues of noise rise from a broad base to a
  // point, dense and pale yellow at the heart, thin and deep red at the tips; whatever is behind shows through.
  // Through one loop of the flicker the noise climbs one step and two copies of it one climb apart are blended, so
  // the last frame leads into the first (and phase 0 is the picture); a small sway keeps it from a conveyor's climb.
  float FlameDensity(const Object& o, V3 world, float& heat) const {
    const V3 lp = ToObject(o, world) - o.a;
    float height, base, hn, bound;  // bound: the shape's own radius at this height, which no flame may touch
    if (o.shape == Shape::Cone || o.shape == Shape::Cylinder) {
      height = o.b.y, base = std::max(o.b.x, o.shape == Shape::Cone ? o.b.z : o.b.x), hn = lp.y / height;
      bound = o.shape == Shape::Cone ? o.b.x + (o.b.z - o.b.x) * hn : o.b.x;
    } else {  // spheres and ellipsoids: from the bottom of the shape to its top
      const float ry = o.shape == Shape::Sphere ? o.b.x : o.b.y;
      height = 2 * ry, base = o.shape == Shape::Sphere ? o.b.x : std::max(o.b.x, o.b.z), hn = (lp.y + ry) / height;
      bound = base * std::sqrt(std::max(0.0f, 1.0f - (2 * hn - 1) * (2 * hn - 1)));
    }
    if (hn <= 0 || hn >= 1) return 0;
    const float cycle = s_.flamePhase / (2 * kPi);
    const float sway = 0.35f * kFlicker;
    const float scale = 5.0f / std::max(0.05f, height);  // a few tongues up any flame, whatever its size
    // Stretched upwards: tongues, not blobs.
    const V3 q{lp.x * scale * 2.2f + o.a.x * 3.0f + sway * (std::cos(s_.flamePhase) - 1.0f), lp.y * scale * 0.8f,
               lp.z * scale * 2.2f + o.a.z * 3.0f + sway * std::sin(s_.flamePhase)};
    auto climbing = [&](V3 at, int octaves) {
      const V3 climb{0, kClimb, 0};
      const float a = Fbm(at - climb * cycle, octaves), b = Fbm(at - climb * (cycle - 1.0f), octaves);
      const float blend = Smooth(cycle);
      const float lift = 1.0f + 0.9f * blend * (1.0f - blend);  // two blended noises are flatter than one
      return 0.5f + (a + (b - a) * blend - 0.5f) * lift;
    };
    const float tongues = climbing(q, 4);
    // Widest a quarter of the way up, to a point at the top; the noise eats into the sides and splits the tip.
    const float width = 0.7f * base * std::pow(1.0f - hn, 0.7f) * (0.6f + 0.4f * Smooth(std::min(1.0f, hn * 4.0f)));
    const float r = std::sqrt(lp.x * lp.x + lp.z * lp.z);
    const float radial = r / std::max(1e-3f, width) * (1.9f - 1.8f * tongues);  // tongues lick out, gaps eat in
    const float density = std::clamp((1.0f - radial) * 3.0f - hn * 0.4f, 0.0f, 1.0f) *
                          Smooth(std::clamp((1.0f - hn) * 3.0f, 0.0f, 1.0f)) *
                          Smooth(std::clamp((1.0f - r / std::max(1e-3f, bound)) * 5.0f, 0.0f, 1.0f));
    heat = std::clamp(density * (1.05f - 0.95f * hn) + 0.3f * (tongues - 0.5f), 0.0f, 1.0f);
    return density;
  }

  V3 ShadeFlame(int self, const Ray& r, V3 p, uint32_t pixelSeed, int depth, const Pixel* at) const {
    const Object& o = s_.objects[static_cast<size_t>(self)];
    const Material& m = s_.materials[static_cast<size_t>(o.material)];
    const Ray in{p + r.d * 1e-3f, r.d};
    Hit out;
    const float leave = IntersectObject(o, in, kInf, out) ? out.t : 0.0f;
    // Something solid inside the flame ends the march there.
    Hit inner = Trace(in, std::max(1e-3f, leave));
    Ray beyond = in;
    float end = leave;
    if (inner.object >= 0 && inner.object != self) {
      end = inner.t;
    } else {
      beyond = Ray{in.o + in.d * (leave + 2e-3f), in.d};
      inner = Trace(beyond);
    }
    const int steps = draft_ ? 10 : 28;
    const float dt = end / static_cast<float>(steps);
    const float jitter = static_cast<float>(Hash(static_cast<int32_t>(pixelSeed), self, 5) & 0xFF) / 256.0f;
    V3 glow{0, 0, 0};
    float through = 1.0f;  // how much of what lies behind still shows
    const V3 core{1.0f, 0.72f, 0.32f}, body{1.0f, 0.3f, 0.025f}, tip{0.45f, 0.05f, 0.01f};
    for (int i = 0; i < steps && through > 0.01f; ++i) {
      float heat = 0;
      const float density = FlameDensity(o, in.o + in.d * ((static_cast<float>(i) + jitter) * dt), heat);
      if (density <= 0) continue;
      // Mostly light added, little taken from behind: a fire glows, it does not smoke.
      const V3 colour = heat > 0.55f ? MixV(body, core, (heat - 0.55f) / 0.45f) : MixV(tip, body, heat / 0.55f);
      glow = glow + colour * (m.emission.x * (0.12f + 0.6f * heat * heat) * through * density * dt * 9.0f);
      through *= std::exp(-density * dt * 12.0f);
    }
    V3 behind{0, 0, 0};
    if (through > 0.01f && depth < 4)
      behind = Shade(beyond, inner, pixelSeed, depth + 1, at);  // the same pixel: its bounce as seen through
    return glow + behind * through;
  }

  V3 Shade(const Ray& r, const Hit& h, uint32_t pixelSeed, int depth = 0, const Pixel* at = nullptr) const {
    if (h.object < 0) return Sky(r.d);
    const Object& o = s_.objects[static_cast<size_t>(h.object)];
    const Material& m = s_.materials[static_cast<size_t>(o.material)];
    const V3 p = r.o + r.d * h.t;
    const V3 n = h.n;
    if (m.pattern == Pattern::Flame) return ShadeFlame(h.object, r, p, pixelSeed, depth, at);
    V3 emission;
    float shine;
    // Patterns and relief are the object's own: they turn with it.
    const V3 pl = ToObject(o, p), nl = DirectionToObject(o, n);
    const float footprint = h.t * PixelAngle() / std::max(0.25f, std::fabs(Dot(n, r.d)));
    const V3 albedo = Albedo(m, pl, nl, emission, shine, footprint);
    // The normal the lights see (a draft, drawn in outline, keeps the flat one).
    const V3 shading = draft_ ? n : DirectionFromObject(o, Relief(m, pl, nl));
    const V3 base = p + n * 0.002f;
    const float ao = Ao(base, n);
    V3 light = s_.ambient * ao;
    if (at != nullptr && grid_ != nullptr && s_.bounce > 0)
      light = light + Bounced(*at, p, n, h.t, pixelSeed) * (s_.bounce * (0.45f + 0.55f * ao));
    V3 highlight{0, 0, 0};
    for (const Light& l : s_.lights) {
      V3 toLight = l.sun ? Norm(l.position) : l.position - base;
      const float dist = l.sun ? 1000.0f : Len(toLight);
      toLight = toLight * (1.0f / Len(toLight));
      if (Dot(n, toLight) <= 0) continue;
      const float ndl = std::max(0.0f, Dot(shading, toLight));
      // A light too faint here to show (a torch across a furnished room) costs no rays; a dim one a single ray.
      const float reach = std::max({l.colour.x, l.colour.y, l.colour.z}) * ndl *
                          (l.sun ? 1.0f : 1.0f / (1.0f + dist * dist * l.falloff));
      if (reach < (draft_ ? kDim : kFaint)) continue;
      const bool dim = reach < kDim;
      // Soft shadows: a few rays to points on the light's disc, the disc turned per pixel.
      const V3 side = Norm(Cross(toLight, std::fabs(toLight.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0}));
      const V3 side2 = Cross(toLight, side);
      // Turned by a hash of the pixel, not a pattern of it: what little the rays miss shows as fine grain, not
      // hatching.
      const float angle =
          static_cast<float>(Hash(static_cast<int32_t>(pixelSeed), 3, 41) & 0xFFFF) * (2 * kPi / 65536.0f);
      float visible = 0;
      // Six rays on three rings in the full world: a penumbra then has seven steps in each sample, not three.
      const int kSamples = draft_ || dim ? 1 : 6;
      auto lit = [&](int i) {
        const float a = angle + static_cast<float>(i) * (2 * kPi / kSamples);
        static constexpr float kRings[3] = {0.25f, 0.6f, 0.9f};
        const float rr = l.radius * (draft_ || dim ? 0.35f : kRings[i % 3]);
        const V3 target = l.sun ? toLight * dist + (side * std::cos(a) + side2 * std::sin(a)) * (rr * dist)
                                : l.position + (side * std::cos(a) + side2 * std::sin(a)) * rr - base;
        const float td = Len(target);
        return Occluded(base, target * (1.0f / td), td - 0.01f) ? 0.0f : 1.0f;
      };
      if (kSamples == 1) {
        visible = lit(0);
      } else {
        // Two rays to opposite points of the disc's rim first: where they agree the point lies outside any
        // penumbra (wholly lit or wholly shadowed), and the other four would agree too.
        const float rimA = lit(2), rimB = lit(5);
        if (rimA == rimB) {
          visible = rimA;
        } else {
          // In a penumbra: thirty-two rays spread evenly over the disc, so neighbouring pixels' rays (each set turned
          // its own way) agree closely and the penumbra shows no dither.
          constexpr int kPenumbra = 32;
          for (int i = 0; i < kPenumbra; ++i) {
            const float a = angle + static_cast<float>(i) * 2.39996f;
            const float rr = l.radius * std::sqrt((static_cast<float>(i) + 0.5f) / kPenumbra);
            const V3 target = l.sun ? toLight * dist + (side * std::cos(a) + side2 * std::sin(a)) * (rr * dist)
                                    : l.position + (side * std::cos(a) + side2 * std::sin(a)) * rr - base;
            const float td = Len(target);
            visible += Occluded(base, target * (1.0f / td), td - 0.01f) ? 0.0f : 1.0f;
          }
          visible /= kPenumbra;
        }
      }
      if (visible <= 0) continue;
      const float atten = l.sun ? 1.0f : 1.0f / (1.0f + dist * dist * l.falloff);
      light = light + l.colour * (ndl * atten * visible);
      if (shine > 0) {
        const V3 half = Norm(toLight - r.d);
        highlight =
            highlight + l.colour * (shine * std::pow(std::max(0.0f, Dot(shading, half)), 40.0f) * atten * visible);
      }
    }
    V3 c = albedo * light + highlight + emission;
    if ((m.pattern == Pattern::Metal || m.pattern == Pattern::Gold || m.pattern == Pattern::Bronze) && shine > 0.3f &&
        depth == 0) {
      // Polished metal shows the room in it, tinted by its own colour, more so at a glancing look.
      const V3 d = r.d - shading * (2.0f * Dot(r.d, shading));
      const Ray mirror{base, Norm(d)};
      const float cosine = std::clamp(-Dot(r.d, shading), 0.0f, 1.0f);
      const float fresnel = 0.35f + 0.65f * std::pow(1.0f - cosine, 5.0f);
      c = c + Shade(mirror, Trace(mirror), pixelSeed, depth + 1) * albedo * (shine * fresnel);
    }
    if (m.pattern == Pattern::Water && n.y > 0.5f && depth < 2) {
      // Still water mirrors what is above it, more so at a glancing look; small ripples break the mirror up.
      const V3 q = p * (1.0f / m.scale);
      const V3 ripple{Noise3(q * 9.0f) - 0.5f, 0, Noise3(q * 9.0f + V3{17, 3, 5}) - 0.5f};
      const V3 wn = Norm(n + ripple * 0.12f);
      const V3 d = r.d - wn * (2.0f * Dot(r.d, wn));
      const Ray up{base, Norm(d)};
      const float cosine = std::clamp(-Dot(r.d, wn), 0.0f, 1.0f);
      const float fresnel = 0.05f + 0.95f * std::pow(1.0f - cosine, 5.0f);
      const V3 mirrored =
          Shade(up, Trace(up), pixelSeed, depth + 1) * V3{0.8f, 0.92f, 1.0f};  // a little of the water's own blue
      c = MixV(c, mirrored, 0.25f + 0.5f * fresnel);
    }
    if (s_.fogDensity > 0) c = MixV(c, s_.fogColour, 1.0f - std::exp(-s_.fogDensity * h.t));
    return c;
  }

  V3 Sample(float col, float row, uint32_t seed, int& id) const {
    const Ray r = CameraRay(col, row);
    const Hit h = Trace(r);
    id = h.object < 0 ? -1 : s_.objects[static_cast<size_t>(h.object)].id * 4096 + h.object;
    const Pixel at{col, row};
    return Shade(r, h, seed, 0, &at);
  }

  // ---- Bounced light --------------------------------------------------------------------------------------------
  // The light arriving at a surface from every other surface and the sky, gathered once for every `step` x `step`
  // pixels of the picture (at that block's middle), smoothed over neighbouring gathers that lie on the same surface,
  // and interpolated between them for each pixel. Every gather's rays are seeded by its place in the picture alone,
  // so a picture, any rectangle of it and any number of threads give the same bytes.

  // Where a gather's block lies in the picture, and what it found there.
  struct Gather {
    V3 p, n, e;   // the surface point, its normal, the light arriving (the mean radiance over the hemisphere)
    float t = 0;  // its distance from the eye
    bool valid = false;
  };
  class Grid {
   public:
    int step = 4;
    int columns = 0;  // blocks across the whole picture (a panorama's wrap round)
    int rows = 0;
    bool wraps = false;
    std::vector<int> slotOfColumn;  // block column -> slot column, -1 where not gathered
    int slotColumns = 0;
    std::vector<Gather> at;  // slotColumns x rows
    const Gather* Find(int gx, int gy) const {
      if (gy < 0 || gy >= rows) return nullptr;
      if (wraps)
        gx = (gx % columns + columns) % columns;
      else if (gx < 0 || gx >= columns)
        return nullptr;
      const int slot = slotOfColumn[static_cast<size_t>(gx)];
      if (slot < 0) return nullptr;
      const Gather& g = at[static_cast<size_t>(gy) * static_cast<size_t>(slotColumns) + static_cast<size_t>(slot)];
      return g.valid ? &g : nullptr;
    }
  };

  void UseGrid(const Grid* grid) { grid_ = grid; }
  float PixelAngle() const { return 1.0f / f_; }

  // The first surface a camera ray meets, through flames (they are light, not surfaces).
  bool SurfaceSeen(float col, float row, V3& p, V3& n) const {
    Ray r = CameraRay(col, row);
    for (int i = 0; i < 4; ++i) {
      const Hit h = Trace(r);
      if (h.object < 0) return false;
      const Object& o = s_.objects[static_cast<size_t>(h.object)];
      p = r.o + r.d * h.t;
      if (s_.materials[static_cast<size_t>(o.material)].pattern != Pattern::Flame) {
        n = h.n;
        return true;
      }
      r.o = p + r.d * 0.003f;
    }
    return false;
  }

  // Direct light at a point the bounce reaches: each light's centre, one hard shadow ray.
  V3 DirectAt(V3 base, V3 n) const {
    V3 light{0, 0, 0};
    for (const Light& l : s_.lights) {
      V3 toLight = l.sun ? Norm(l.position) : l.position - base;
      const float dist = l.sun ? 1000.0f : Len(toLight);
      toLight = toLight * (1.0f / dist);
      if (l.sun) toLight = Norm(l.position);
      const float ndl = Dot(n, toLight);
      const float atten = l.sun ? 1.0f : 1.0f / (1.0f + dist * dist * l.falloff);
      // What a light gives a bounce is seen only after a second fall: the faint ones are left out.
      if (ndl <= 0 || std::max({l.colour.x, l.colour.y, l.colour.z}) * ndl * atten < 4 * kFaint ||
          Occluded(base, toLight, dist - 0.01f))
        continue;
      light = light + l.colour * (ndl * atten);
    }
    return light;
  }

  // What a bounce ray brings back: the surface it meets, lit directly, or the sky.
  V3 Radiance(Ray r) const {
    V3 glow{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      const Hit h = Trace(r);
      if (h.object < 0) return glow + Sky(r.d, false);
      const Object& o = s_.objects[static_cast<size_t>(h.object)];
      const Material& m = s_.materials[static_cast<size_t>(o.material)];
      const V3 p = r.o + r.d * h.t;
      if (m.pattern == Pattern::Flame) {  // a fire's light seen through its thin flame
        glow = glow + m.emission * 0.12f;
        r.o = p + r.d * 0.003f;
        continue;
      }
      V3 emission;
      float shine;
      const V3 albedo = Albedo(m, ToObject(o, p), DirectionToObject(o, h.n), emission, shine);
      return glow + albedo * (DirectAt(p + h.n * 0.002f, h.n) + s_.ambient) + emission;
    }
    return glow;
  }

  V3 GatherAt(V3 p, V3 n, uint32_t seed, int rays) const {
    const V3 base = p + n * 0.003f;
    const V3 t1 = Norm(Cross(n, std::fabs(n.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0})), t2 = Cross(n, t1);
    const float j1 = static_cast<float>(Hash(static_cast<int32_t>(seed), 1, 91) & 0xFFFF) / 65536.0f;
    const float j2 = static_cast<float>(Hash(static_cast<int32_t>(seed), 2, 91) & 0xFFFF) / 65536.0f;
    V3 sum{0, 0, 0};
    for (int i = 0; i < rays; ++i) {
      // A cosine-weighted spiral over the hemisphere, turned and shifted per gather: even cover with few rays.
      const float u1 = (static_cast<float>(i) + j1) / static_cast<float>(rays);
      const float u2 = Fract(static_cast<float>(i) * 0.618034f + j2);
      const float rr = std::sqrt(u1), phi = 2 * kPi * u2;
      const V3 d = t1 * (rr * std::cos(phi)) + t2 * (rr * std::sin(phi)) + n * std::sqrt(std::max(0.0f, 1 - u1));
      sum = sum + Radiance(Ray{base, d});
    }
    return sum * (1.0f / static_cast<float>(rays));
  }

  // The bounce at a pixel's surface point: the gathers round it that lie on the same surface, weighted by nearness;
  // a gather of its own where none does (thin things, silhouettes).
  V3 Bounced(const Pixel& at, V3 p, V3 n, float t, uint32_t seed) const {
    const Grid& g = *grid_;
    const float fx = at.col / static_cast<float>(g.step) - 0.5f, fy = at.row / static_cast<float>(g.step) - 0.5f;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float cell = std::max(1e-3f, t * PixelAngle() * static_cast<float>(g.step));
    V3 sum{0, 0, 0};
    float weight = 0;
    for (int dy = -1; dy <= 2; ++dy)
      for (int dx = -1; dx <= 2; ++dx) {
        const Gather* s = g.Find(ix + dx, iy + dy);
        if (s == nullptr) continue;
        const float nd = Dot(n, s->n);
        if (nd < 0.8f) continue;
        const float ddx = fx - static_cast<float>(ix + dx), ddy = fy - static_cast<float>(iy + dy);
        const float plane = Dot(s->p - p, n) / cell;
        const float w = std::exp(-(ddx * ddx + ddy * ddy) * 0.7f - plane * plane * 4.0f) * nd * nd * nd * nd;
        sum = sum + s->e * w;
        weight += w;
      }
    if (weight > 0.03f) return sum * (1.0f / weight);
    return GatherAt(p, n, seed ^ 0x9e3779b9u, draft_ ? kFallbackRays / 4 : kFallbackRays);
  }

  static constexpr int kFallbackRays = 8;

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
  const Grid* grid_ = nullptr;

  // ---- A bounding volume hierarchy over every object but rooms, domes and planes (those are always tested) ----
  struct Aabb {
    V3 lo{kInf, kInf, kInf}, hi{-kInf, -kInf, -kInf};
    void Add(V3 p) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    void Add(const Aabb& b) { Add(b.lo), Add(b.hi); }
  };
  struct Node {
    Aabb box;
    int left = -1, right = -1;  // children; a leaf holds order_[first, first + count)
    int first = 0, count = 0;
  };
  std::vector<int> always_;
  std::vector<int> order_;
  std::vector<Node> nodes_;
  std::vector<Aabb> boxes_;

  static Aabb BoxOf(const Object& o) {
    Aabb local;
    switch (o.shape) {
      case Shape::Box: local.Add(o.a), local.Add(o.b); break;
      case Shape::Cylinder:
      case Shape::Cone: {
        const float r = std::max(o.b.x, o.shape == Shape::Cone ? o.b.z : o.b.x);
        local.Add(o.a - V3{r, 0, r}), local.Add(o.a + V3{r, o.b.y, r});
        break;
      }
      case Shape::Sphere: local.Add(o.a - V3{o.b.x, o.b.x, o.b.x}), local.Add(o.a + V3{o.b.x, o.b.x, o.b.x}); break;
      case Shape::Ellipsoid: local.Add(o.a - o.b), local.Add(o.a + o.b); break;
      case Shape::Plane: break;
    }
    if (!o.turned) return local;
    Aabb turned;
    for (int c = 0; c < 8; ++c)
      turned.Add(FromObject(
          o, V3{c & 1 ? local.hi.x : local.lo.x, c & 2 ? local.hi.y : local.lo.y, c & 4 ? local.hi.z : local.lo.z}));
    return turned;
  }

  void Build() {
    boxes_.resize(s_.objects.size());
    for (size_t i = 0; i < s_.objects.size(); ++i) {
      if (bounds_[i].always) {
        always_.push_back(static_cast<int>(i));
        continue;
      }
      boxes_[i] = BoxOf(s_.objects[i]);
      boxes_[i].lo = boxes_[i].lo - V3{1e-3f, 1e-3f, 1e-3f}, boxes_[i].hi = boxes_[i].hi + V3{1e-3f, 1e-3f, 1e-3f};
      order_.push_back(static_cast<int>(i));
    }
    if (!order_.empty()) Split(0, static_cast<int>(order_.size()));
  }

  int Split(int first, int count) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    Aabb box, centres;
    for (int k = first; k < first + count; ++k) {
      const Aabb& b = boxes_[static_cast<size_t>(order_[static_cast<size_t>(k)])];
      box.Add(b);
      centres.Add((b.lo + b.hi) * 0.5f);
    }
    nodes_[static_cast<size_t>(index)].box = box;
    if (count <= 3) {
      nodes_[static_cast<size_t>(index)].first = first, nodes_[static_cast<size_t>(index)].count = count;
      return index;
    }
    // Halves along the widest spread of the centres, ties by index: the same tree every run.
    const V3 spread = centres.hi - centres.lo;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    auto centre = [&](int i) {
      const Aabb& b = boxes_[static_cast<size_t>(i)];
      return (&b.lo.x)[axis] + (&b.hi.x)[axis];
    };
    std::sort(order_.begin() + first, order_.begin() + first + count,
              [&](int a, int b) { return centre(a) != centre(b) ? centre(a) < centre(b) : a < b; });
    const int half = count / 2;
    const int left = Split(first, half);
    const int right = Split(first + half, count - half);
    nodes_[static_cast<size_t>(index)].left = left, nodes_[static_cast<size_t>(index)].right = right;
    return index;
  }

  static bool Enters(const Aabb& b, const Ray& r, V3 inv, float tmax, float& tnear) {
    float t0 = 0, t1 = tmax;
    for (int a = 0; a < 3; ++a) {
      const float o = (&r.o.x)[a], iv = (&inv.x)[a];
      float ta = ((&b.lo.x)[a] - o) * iv, tb = ((&b.hi.x)[a] - o) * iv;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta), t1 = std::min(t1, tb);
      if (t0 > t1) return false;
    }
    tnear = t0;
    return true;
  }

  // Calls `visit` with each object whose box the ray enters before `tmax` (which `visit` may shorten), nearer boxes
  // first; stops when `visit` returns true.
  template <typename F>
  void Walk(const Ray& r, const float& tmax, F&& visit) const {
    if (nodes_.empty()) return;
    auto invert = [](float d) { return std::fabs(d) > 1e-12f ? 1.0f / d : (d < 0 ? -1e30f : 1e30f); };
    const V3 inv{invert(r.d.x), invert(r.d.y), invert(r.d.z)};
    int stack[64];
    int top = 0;
    float tn;
    if (!Enters(nodes_[0].box, r, inv, tmax, tn)) return;
    stack[top++] = 0;
    while (top > 0) {
      const Node& n = nodes_[static_cast<size_t>(stack[--top])];
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k)
          if (visit(order_[static_cast<size_t>(k)])) return;
        continue;
      }
      float ta = 0, tb = 0;
      const bool a = Enters(nodes_[static_cast<size_t>(n.left)].box, r, inv, tmax, ta);
      const bool b = Enters(nodes_[static_cast<size_t>(n.right)].box, r, inv, tmax, tb);
      if (a && b) {
        // The farther goes under the nearer.
        stack[top++] = ta <= tb ? n.right : n.left;
        stack[top++] = ta <= tb ? n.left : n.right;
      } else if (a) {
        stack[top++] = n.left;
      } else if (b) {
        stack[top++] = n.right;
      }
    }
  }

  // Calls `visit` with each object whose box comes within `radius` of `p`; stops when it returns true.
  template <typename F>
  void Near(V3 p, float radius, F&& visit) const {
    if (nodes_.empty()) return;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& n = nodes_[static_cast<size_t>(stack[--top])];
      const V3 c{std::clamp(p.x, n.box.lo.x, n.box.hi.x), std::clamp(p.y, n.box.lo.y, n.box.hi.y),
                 std::clamp(p.z, n.box.lo.z, n.box.hi.z)};
      if (Dot(c - p, c - p) > radius * radius) continue;
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k)
          if (visit(order_[static_cast<size_t>(k)])) return;
        continue;
      }
      stack[top++] = n.right;
      stack[top++] = n.left;
    }
  }
};

// Beyond a close-up's shown columns: the close-up mirrored and dimmed, so the picture stays a panorama.
void MirrorBeyondCloseUp(velmora::PixelBuffer& out, const Camera& camera, int cols) {
  if (!camera.pinhole) return;
  for (uint32_t y = 0; y < out.Height(); ++y)
    for (int x = cols; x < static_cast<int>(out.Width()); ++x) {
      const uint32_t p = out.Row(y)[std::max(0, 2 * cols - 1 - x) % cols];
      out.Row(y)[x] = 0xFF000000u | ((p >> 1) & 0x7F7F7F);
    }
}

uint32_t ToPixel(V3 c, float exposure) {
  auto ch = [exposure](float v) {
    // A filmic curve: deep shadows stay deep, highlights roll off instead of clipping, so a fire's glow keeps its
    // shape on the walls round it and no room washes out to one colour.
    const float x = std::max(0.0f, v * exposure * 0.8f);
    v = x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f);
    v = std::pow(std::clamp(v, 0.0f, 1.0f), 1.0f / 2.2f);
    return static_cast<uint32_t>(std::lround(v * 255.0f));
  };
  return 0xFF000000u | (ch(c.x) << 16) | (ch(c.y) << 8) | ch(c.z);
}

}  // namespace

std::vector<Seen> SeenIn(const Scene& scene, const Camera& camera, PictureRect r) {
  const Tracer tracer(scene, camera, true);
  std::vector<Seen> seen;
  seen.reserve(static_cast<size_t>(r.right - r.left + 1) * static_cast<size_t>(r.bottom - r.top + 1));
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      const Ray ray = tracer.CameraRay(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      const Hit h = tracer.Trace(ray);
      Seen s;
      if (h.object >= 0) {
        s.point = ray.o + ray.d * h.t;
        s.normal = h.n;
        s.material = scene.objects[static_cast<size_t>(h.object)].material;
      }
      seen.push_back(s);
    }
  return seen;
}

namespace {

// The bounce gathered for the blocks whose gathers the pixels of `r` read, and those their smoothing reads.
Tracer::Grid GatherBounce(const Tracer& tracer, const Camera& camera, PictureRect r, int threads, bool draft) {
  Tracer::Grid g;
  g.step = draft ? 24 : 4;  // both divide a full panorama's 5,400 columns, so the gathers wrap round its seam
  const int rays = draft ? 6 : 16;
  const int cols = camera.pinhole ? 1025 : camera.width;
  g.wraps = !camera.pinhole && cols % g.step == 0;
  g.columns = (cols + g.step - 1) / g.step;
  g.rows = (camera.height + g.step - 1) / g.step;
  // A pixel reads the blocks one before to two after its own, and smoothing reaches two further: five is safe.
  constexpr int kMargin = 5;
  auto block = [&](int pixel) { return static_cast<int>(std::floor(static_cast<float>(pixel) / g.step)); };
  const int gxa = block(r.left - 1) - kMargin, gxb = block(r.right + 1) + kMargin;
  const int gya = std::max(0, block(r.top - 1) - kMargin), gyb = std::min(g.rows - 1, block(r.bottom + 1) + kMargin);
  g.slotOfColumn.assign(static_cast<size_t>(g.columns), -1);
  std::vector<int> columnOfSlot;
  for (int gx = gxa; gx <= gxb; ++gx) {
    const int w = g.wraps ? (gx % g.columns + g.columns) % g.columns : gx;
    if (w < 0 || w >= g.columns || g.slotOfColumn[static_cast<size_t>(w)] >= 0) continue;
    g.slotOfColumn[static_cast<size_t>(w)] = static_cast<int>(columnOfSlot.size());
    columnOfSlot.push_back(w);
  }
  g.slotColumns = static_cast<int>(columnOfSlot.size());
  g.at.assign(static_cast<size_t>(g.slotColumns) * static_cast<size_t>(g.rows), {});
  const float half = static_cast<float>(g.step) * 0.5f;
  auto rowsOnThreads = [&](const std::function<void(int)>& job) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        for (int gy = gya + t; gy <= gyb; gy += threads) job(gy);
      });
    for (auto& th : pool) th.join();
  };
  rowsOnThreads([&](int gy) {
    for (int slot = 0; slot < g.slotColumns; ++slot) {
      const int gx = columnOfSlot[static_cast<size_t>(slot)];
      Tracer::Gather& out =
          g.at[static_cast<size_t>(gy) * static_cast<size_t>(g.slotColumns) + static_cast<size_t>(slot)];
      const float col = std::min(static_cast<float>(cols) - 0.5f, static_cast<float>(gx * g.step) + half);
      if (!tracer.SurfaceSeen(col, static_cast<float>(gy * g.step) + half, out.p, out.n)) continue;
      out.t = Len(out.p - camera.eye);
      out.e = tracer.GatherAt(out.p, out.n, Hash(gx, gy, 77), rays);
      out.valid = true;
    }
  });
  // Smoothing: each gather becomes the mean of those round it on the same surface, so few rays leave no blotches.
  std::vector<V3> smoothed(g.at.size());
  rowsOnThreads([&](int gy) {
    for (int slot = 0; slot < g.slotColumns; ++slot) {
      const size_t i = static_cast<size_t>(gy) * static_cast<size_t>(g.slotColumns) + static_cast<size_t>(slot);
      const Tracer::Gather& c = g.at[i];
      if (!c.valid) continue;
      const int gx = columnOfSlot[static_cast<size_t>(slot)];
      const float cell = std::max(1e-3f, c.t * tracer.PixelAngle() * static_cast<float>(g.step));
      V3 sum{0, 0, 0};
      float weight = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const Tracer::Gather* s = g.Find(gx + dx, gy + dy);
          if (s == nullptr) continue;
          const float nd = Dot(c.n, s->n);
          if (nd < 0.8f) continue;
          const float plane = Dot(s->p - c.p, c.n) / cell;
          const float w = std::exp(-static_cast<float>(dx * dx + dy * dy) * 0.25f - plane * plane * 4.0f) * nd * nd;
          sum = sum + s->e * w;
          weight += w;
        }
      smoothed[i] = sum * (1.0f / weight);
    }
  });
  for (size_t i = 0; i < g.at.size(); ++i)
    if (g.at[i].valid) g.at[i].e = smoothed[i];
  return g;
}

// Renders the pixels of `r` (inclusive; a full panorama's columns wrap, a close-up's stop at its edges) and hands each
// to `put`. The anti-aliasing looks one pixel beyond `r`, so each pixel comes out as it does in the whole picture.
void RenderRect(const Scene& scene, const Camera& camera, PictureRect r, int threads, bool draft,
                const std::function<void(int, int, uint32_t)>& put) {
  const int h = camera.height;
  const int cols = camera.pinhole ? 1025 : camera.width;
  Tracer tracer(scene, camera, draft);
  Tracer::Grid grid;
  if (scene.bounce > 0) {
    grid = GatherBounce(tracer, camera, r, threads, draft);
    tracer.UseGrid(&grid);
  }
  auto column = [&](int x) { return camera.pinhole ? std::clamp(x, 0, cols - 1) : (x % cols + cols) % cols; };
  auto run = [&](int begin, int end, const std::function<void(int)>& rowJob) {
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        for (int y = begin + t; y < end; y += threads) rowJob(y);
      });
    for (auto& th : pool) th.join();
  };
  // A draft takes one sample for each block of 2 x 2 pixels: the picture in outline, for tests.
  if (draft) {
    const int top = r.top & ~1, left = r.left & ~1;
    run(0, (r.bottom - top) / 2 + 1, [&](int half) {
      const int y = top + half * 2;
      for (int x = left; x <= r.right; x += 2) {
        int id;
        const uint32_t seed = (static_cast<uint32_t>(x) * 7 + static_cast<uint32_t>(y) * 13) ^ 0x5bd1e995u;
        const uint32_t px = ToPixel(tracer.Sample(static_cast<float>(x) + 1.0f, static_cast<float>(y) + 1.0f, seed, id),
                                    scene.exposure);
        for (int yy = std::max(y, r.top); yy < std::min({h, y + 2, r.bottom + 1}); ++yy)
          for (int xx = std::max(x, r.left); xx < std::min({cols, x + 2, r.right + 1}); ++xx) put(xx, yy, px);
      }
    });
    return;
  }
  // Rows are rendered in bands: the second pass looks one row up and down, so a band keeps its first-pass samples
  // with one row either side instead of the whole picture's (that alone was some 70 MB for the widest panorama).
  constexpr int kBand = 64;
  const int span = r.right - r.left + 3;  // the rectangle's columns and one either side
  std::vector<V3> colour(static_cast<size_t>(span) * (kBand + 2));
  std::vector<int> ids(static_cast<size_t>(span) * (kBand + 2));
  for (int band = r.top; band <= r.bottom; band += kBand) {
    const int end = std::min(r.bottom + 1, band + kBand);
    const int first = std::max(0, band - 1), last = std::min(h, end + 1);
    auto at = [&](int x, int y) { return static_cast<size_t>(y - first) * span + (x - r.left + 1); };
    // A first sample through every pixel centre.
    run(first, last, [&](int y) {
      for (int p = r.left - 1; p <= r.right + 1; ++p) {
        const int x = column(p);
        const uint32_t seed = (static_cast<uint32_t>(x) * 7 + static_cast<uint32_t>(y) * 13) ^ 0x5bd1e995u;
        colour[at(p, y)] =
            tracer.Sample(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, seed, ids[at(p, y)]);
      }
    });
    // More samples where edges or strong contrast meet.
    run(band, end, [&](int y) {
      for (int p = r.left; p <= r.right; ++p) {
        const int x = column(p);
        const size_t i = at(p, y);
        bool edge = false;
        const float lum = colour[i].x + colour[i].y + colour[i].z;
        const int nx[4] = {p - 1, p + 1, p, p};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4 && !edge; ++k) {
          const size_t j = at(nx[k], std::clamp(ny[k], 0, h - 1));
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
        put(x, y, ToPixel(c, scene.exposure));
      }
    });
  }
}

}  // namespace

velmora::PixelBuffer RenderPanorama(const Scene& scene, const Camera& camera, int threads, bool draft) {
  const int w = camera.width, h = camera.height;
  const int cols = camera.pinhole ? 1025 : w;
  velmora::PixelBuffer out(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  RenderRect(scene, camera, {0, 0, cols - 1, h - 1}, threads, draft,
             [&](int x, int y, uint32_t px) { out.Row(static_cast<uint32_t>(y))[x] = px; });
  MirrorBeyondCloseUp(out, camera, cols);
  return out;
}

uint32_t ShownColour(const Scene& scene, V3 light) { return ToPixel(light, scene.exposure); }

velmora::PixelBuffer FlameFrames(const Scene& scene, const Camera& camera, PictureRect& r, int frames, int threads,
                                 bool draft) {
  // Where a flame shows: the pixels whose middle sees one first, and two round them (the picture's soft edges, and
  // a draft's blocks).
  constexpr int kRim = 2;
  const PictureRect seen = r;
  const Tracer plain(scene, camera, true);
  const int w = seen.right - seen.left + 1, h = seen.bottom - seen.top + 1;
  std::vector<uint8_t> near(static_cast<size_t>(w) * static_cast<size_t>(h));
  auto nearAt = [&](int x, int y) -> uint8_t& {
    return near[static_cast<size_t>(y - seen.top) * static_cast<size_t>(w) + static_cast<size_t>(x - seen.left)];
  };
  PictureRect tight{seen.right + 1, seen.bottom + 1, seen.left - 1, seen.top - 1};
  for (int y = seen.top; y <= seen.bottom; ++y)
    for (int x = seen.left; x <= seen.right; ++x) {
      const Hit hit = plain.Trace(plain.CameraRay(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      if (hit.object < 0) continue;
      const Object& o = scene.objects[static_cast<size_t>(hit.object)];
      if (scene.materials[static_cast<size_t>(o.material)].pattern != Pattern::Flame) continue;
      const PictureRect around{std::max(seen.left, x - kRim), std::max(seen.top, y - kRim),
                               std::min(seen.right, x + kRim), std::min(seen.bottom, y + kRim)};
      for (int yy = around.top; yy <= around.bottom; ++yy)
        for (int xx = around.left; xx <= around.right; ++xx) nearAt(xx, yy) = 1;
      tight.left = std::min(tight.left, around.left), tight.right = std::max(tight.right, around.right);
      tight.top = std::min(tight.top, around.top), tight.bottom = std::max(tight.bottom, around.bottom);
    }
  const bool any = tight.left <= tight.right;
  r = any ? tight : PictureRect{0, 0, -1, -1};
  if (!any || frames == 0) return {};
  const int tw = tight.right - tight.left + 1, th = tight.bottom - tight.top + 1;
  velmora::PixelBuffer out(static_cast<uint32_t>(tw * frames), static_cast<uint32_t>(th));
  for (uint32_t y = 0; y < out.Height(); ++y) std::fill_n(out.Row(y), out.Width(), 0u);
  Scene moment = scene;
  for (int f = 0; f < frames; ++f) {
    moment.flamePhase = 2 * kPi * static_cast<float>(f) / static_cast<float>(frames);
    RenderRect(moment, camera, tight, threads, draft, [&](int x, int y, uint32_t px) {
      if (nearAt(x, y)) out.Row(static_cast<uint32_t>(y - tight.top))[f * tw + x - tight.left] = px;
    });
  }
  return out;
}

}  // namespace world
