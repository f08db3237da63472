// Shading (materials, lights, shadows, occlusion, fog, anti-aliasing) and the threaded driver over a panorama.
#include "Render.h"

#include <algorithm>
#include <thread>

#include "RenderMath.h"

namespace world {
namespace {

using namespace detail;

constexpr float kFlicker = 0.6f;  // how far a flame's noise moves through one loop of its flicker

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

  // The shadow casters that might stand between `p` and a light: those whose bounding spheres come within the
  // light's reach of the line to it (a cone for the sun). The soft-shadow rays of one point then test only these.
  struct Casters {
    static constexpr size_t kMost = 256;
    uint16_t index[kMost];
    size_t count = 0;
    bool all = false;  // more than fit: test every object
  };
  void FindCasters(V3 p, const Light& l, V3 axis, float length, Casters& out) const {
    out.count = 0;
    out.all = s_.objects.size() > Casters::kMost;
    if (out.all) return;
    for (size_t i = 0; i < s_.objects.size(); ++i) {
      if (!s_.objects[i].castsShadow) continue;
      const Bound& b = bounds_[i];
      if (!b.always) {
        // The sun's rays part by up to its radius per metre; a point light's stay within its radius of the line.
        const V3 oc = b.c - p;
        const float proj = Dot(oc, axis), along = std::clamp(proj, 0.0f, length);
        const V3 off = oc - axis * along;
        const float reach = b.r + (l.sun ? l.radius * std::max(0.0f, proj + b.r) : l.radius) + 1e-3f;
        if (Dot(off, off) > reach * reach) continue;
      }
      out.index[out.count++] = static_cast<uint16_t>(i);
    }
  }

  bool Occluded(V3 p, V3 d, float dist, const Casters& casters) const {
    const Ray r{p, d};
    Hit h;
    h.t = dist;
    if (casters.all) {
      for (size_t i = 0; i < s_.objects.size(); ++i)
        if (s_.objects[i].castsShadow && MayHit(i, r, dist) && IntersectObject(s_.objects[i], r, dist, h)) return true;
      return false;
    }
    for (size_t k = 0; k < casters.count; ++k) {
      const size_t i = casters.index[k];
      if (MayHit(i, r, dist) && IntersectObject(s_.objects[i], r, dist, h)) return true;
    }
    return false;
  }

  float Ao(V3 p, V3 n) const {
    if (draft_) return 1.0f;
    // Only objects within reach of the farthest tap can occlude any tap (a tap lies d from p, and skips objects
    // more than d away): found once for the four.
    constexpr float kFarthest = 0.12f * 16.0f;
    uint16_t nearby[Casters::kMost];
    size_t count = 0;
    const bool all = s_.objects.size() > Casters::kMost;
    for (size_t k = 0; k < s_.objects.size() && !all; ++k) {
      const Bound& b = bounds_[k];
      if (b.always || Len(p - b.c) - b.r <= 2 * kFarthest + 1e-3f) nearby[count++] = static_cast<uint16_t>(k);
    }
    float occ = 0, w = 1.0f;
    for (int i = 1; i <= 4; ++i) {
      const float d = 0.12f * static_cast<float>(i * i);
      const V3 q = p + n * d;
      float sd = kInf;
      for (size_t j = 0; j < (all ? s_.objects.size() : count); ++j) {
        const size_t k = all ? j : nearby[j];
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

  // A flame is light without a surface: tongues of noise rising from its base, solid low down and only their crests
  // near the tip, thinning towards the silhouette, yellow at the heart and red at the tips, with whatever is
  // behind it showing through where it is thin.
  V3 ShadeFlame(const Object& o, const Material& m, const Ray& r, V3 p, V3 n, uint32_t pixelSeed, int depth) const {
    const V3 local = p - o.a;
    const float t = std::clamp(local.y / std::max(0.01f, o.b.y), 0.0f, 1.0f);
    const float around = std::atan2(local.z, local.x);  // noise on a circle: no seam at the back
    // The flicker moves the noise round a small circle, so its loop ends where it began (and phase 0 is the picture).
    const float phase = s_.flamePhase;
    const V3 q{std::cos(around) * 2.4f + o.a.x * 3.0f + kFlicker * (std::cos(phase) - 1.0f),
               local.y * 4.0f + kFlicker * std::sin(phase), std::sin(around) * 2.4f + o.a.z * 3.0f};
    const float tongues = Fbm(q, 3), streaks = Fbm(V3{q.x * 2.5f, q.y * 0.8f, q.z * 2.5f}, 2);
    const float facing = std::fabs(Dot(n, r.d));
    float alpha = std::clamp((0.9f * tongues + 0.7f * (1.0f - t) - 0.55f) * 5.0f, 0.0f, 1.0f);
    alpha *= Smooth(std::clamp(facing / 0.55f, 0.0f, 1.0f));
    const float heat = std::clamp(1.05f - 1.1f * t + 0.6f * (facing - 0.5f) + 0.9f * (streaks - 0.5f), 0.0f, 1.0f);
    const V3 core{1.0f, 0.8f, 0.35f}, body{1.0f, 0.45f, 0.06f}, tip{0.7f, 0.12f, 0.02f};
    const V3 glow = (heat > 0.5f ? MixV(body, core, (heat - 0.5f) * 2.0f) : MixV(tip, body, heat * 2.0f)) *
                    (m.emission.x * (0.3f + 0.35f * heat));
    V3 behind{0, 0, 0};
    if (alpha < 1.0f && depth < 4) {
      const Ray on{p + r.d * 0.003f, r.d};
      behind = Shade(on, Trace(on), pixelSeed, depth + 1);
    }
    return glow * alpha + behind * (1.0f - 0.85f * alpha);
  }

  V3 Shade(const Ray& r, const Hit& h, uint32_t pixelSeed, int depth = 0) const {
    if (h.object < 0) return Sky(r.d);
    const Object& o = s_.objects[static_cast<size_t>(h.object)];
    const Material& m = s_.materials[static_cast<size_t>(o.material)];
    const V3 p = r.o + r.d * h.t;
    const V3 n = h.n;
    if (m.pattern == Pattern::Flame) return ShadeFlame(o, m, r, p, n, pixelSeed, depth);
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
      // Six rays on three rings in the full world: a penumbra then has seven steps in each sample, not three.
      const int kSamples = draft_ ? 1 : 6;
      Casters casters;
      if (draft_)
        casters.all = true;  // one ray: finding its casters would cost more than it saves
      else
        FindCasters(base, l, toLight, dist, casters);
      auto lit = [&](int i) {
        const float a = angle + static_cast<float>(i) * (2 * kPi / kSamples);
        static constexpr float kRings[3] = {0.25f, 0.6f, 0.9f};
        const float rr = l.radius * (draft_ ? 0.35f : kRings[i % 3]);
        const V3 target = l.sun ? toLight * dist + (side * std::cos(a) + side2 * std::sin(a)) * (rr * dist)
                                : l.position + (side * std::cos(a) + side2 * std::sin(a)) * rr - base;
        const float td = Len(target);
        return Occluded(base, target * (1.0f / td), td - 0.01f, casters) ? 0.0f : 1.0f;
      };
      if (kSamples == 1) {
        visible = lit(0);
      } else {
        // Two rays to opposite points of the disc's rim first: where they agree the point lies outside any
        // penumbra (wholly lit or wholly shadowed), and the other four would agree too.
        const float rimA = lit(2), rimB = lit(5);
        visible = rimA + rimB;
        if (rimA == rimB)
          visible *= kSamples / 2.0f;
        else
          for (int i : {0, 1, 3, 4}) visible += lit(i);
        visible /= kSamples;
      }
      if (visible <= 0) continue;
      const float atten = l.sun ? 1.0f : 1.0f / (1.0f + dist * dist * 0.08f);
      light = light + l.colour * (ndl * atten * visible);
      if (shine > 0) {
        const V3 half = Norm(toLight - r.d);
        highlight = highlight + l.colour * (shine * std::pow(std::max(0.0f, Dot(n, half)), 40.0f) * atten * visible);
      }
    }
    V3 c = albedo * light + highlight + emission;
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
    v *= exposure;
    v = v / (1.0f + v * 0.35f);  // gentle shoulder keeps highlights from clipping hard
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

// Renders the pixels of `r` (inclusive; a full panorama's columns wrap, a close-up's stop at its edges) and hands each
// to `put`. The anti-aliasing looks one pixel beyond `r`, so each pixel comes out as it does in the whole picture.
void RenderRect(const Scene& scene, const Camera& camera, PictureRect r, int threads, bool draft,
                const std::function<void(int, int, uint32_t)>& put) {
  const int h = camera.height;
  const int cols = camera.pinhole ? 1025 : camera.width;
  const Tracer tracer(scene, camera, draft);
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
