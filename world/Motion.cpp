// The things that move in the world's pictures: frames drawn here, painted over the rendered picture by the game.
#include <algorithm>
#include <cmath>

#include "Paint.h"
#include "Places.h"

namespace world {

using velmora::PixelBuffer;

namespace {

constexpr float kTurn = 6.2831853f;
// A second's loop of twelve frames: enough that the tongues are seen to rise, not jump.
constexpr uint32_t kFlameFrames = 12, kFlameRate = 12;
constexpr uint32_t kRippleFrames = 8, kRippleRate = 6;

uint32_t Argb(float a, float r, float g, float b) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Frames of a fire w x h, side by side: tongues that lick up and sway, seamless from the last frame to the first
// (the noise is sampled around a circle as the frames go by). Transparent where no flame is.
PixelBuffer FlameFrames(int w, int h, int seed) {
  PixelBuffer px = Canvas(static_cast<uint32_t>(w) * kFlameFrames, static_cast<uint32_t>(h));
  for (uint32_t f = 0; f < kFlameFrames; ++f) {
    const float turn = kTurn * static_cast<float>(f) / kFlameFrames;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float u = (x + 0.5f) / w * 2 - 1, v = 1 - (y + 0.5f) / h;  // v: 0 at the bowl, 1 at the top
        const V3 p{u * 1.6f + 0.7f * std::cos(turn) + seed, v * 2.2f, 0.7f * std::sin(turn) + seed * 0.37f};
        const float n = Fbm(p, 3),
                    sway = (Fbm({v * 1.5f + std::cos(turn), std::sin(turn), seed + 4.0f}, 2) - 0.5f) * 0.5f;
        const float width = 0.95f * std::pow(std::max(0.0f, 1 - v), 0.6f) * (0.75f + 0.5f * n);
        const float d = std::fabs(u - sway * v) / std::max(width, 1e-3f);  // 0 in the middle, 1 at the edge
        if (d >= 1 || v > 0.98f) continue;
        const float heat = std::clamp((1 - d) * (1.15f - v) * (0.8f + 0.4f * n), 0.0f, 1.0f);
        const float a = std::clamp((1 - d) * 3.0f, 0.0f, 1.0f) * std::clamp((1 - v) * 4.0f, 0.0f, 1.0f);
        px.Row(static_cast<uint32_t>(y))[f * static_cast<uint32_t>(w) + static_cast<uint32_t>(x)] =
            Argb(a, 1.0f, 0.25f + 0.85f * heat, heat * heat * 0.7f);
      }
  }
  return px;
}

// The ripples over the water `cam` sees in `r`, in the tightest rectangle round it.
bool RipplesIn(Builder& b, NodePlan& node, const Scene& scene, const Camera& cam, PictureRect r, int water, V3 centre,
               const std::string& name) {
  const std::vector<Seen> all = SeenIn(scene, cam, r);
  const int allWidth = r.right - r.left + 1;
  auto seenAt = [&](int x, int y) -> const Seen& {  // in picture pixels
    return all[static_cast<size_t>(y - r.top) * static_cast<size_t>(allWidth) + static_cast<size_t>(x - r.left)];
  };
  auto onWater = [&](int x, int y) {
    const Seen& s = seenAt(x, y);
    return s.material == water && s.normal.y > 0.9f;
  };
  PictureRect tight{r.right + 1, r.bottom + 1, r.left - 1, r.top - 1};
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (onWater(x, y)) {
        tight.left = std::min(tight.left, x), tight.right = std::max(tight.right, x);
        tight.top = std::min(tight.top, y), tight.bottom = std::max(tight.bottom, y);
      }
  const int w = tight.right - tight.left + 1, h = tight.bottom - tight.top + 1;
  if (w < 8 || h < 4) return true;
  const uint32_t frames = kRippleFrames;
  // A grid of four columns: a strip of eight frames as wide as the basin would be needlessly long.
  constexpr uint32_t kColumns = 4;
  PixelBuffer px =
      Canvas(static_cast<uint32_t>(w) * kColumns, static_cast<uint32_t>(h) * ((frames + kColumns - 1) / kColumns));
  for (uint32_t f = 0; f < frames; ++f) {
    const float t = static_cast<float>(f) / static_cast<float>(frames), turn = kTurn * t;
    const uint32_t ox = f % kColumns * static_cast<uint32_t>(w), oy = f / kColumns * static_cast<uint32_t>(h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!onWater(tight.left + x, tight.top + y)) continue;
        const Seen& s = seenAt(tight.left + x, tight.top + y);
        const float dx = s.point.x - centre.x, dz = s.point.z - centre.z, d = std::sqrt(dx * dx + dz * dz);
        // Rings moving outwards a wavelength a loop, broken up by noise that turns with the loop.
        const float wobble =
            Fbm({s.point.x * 1.7f + std::cos(turn) * 0.6f, s.point.z * 1.7f, std::sin(turn) * 0.6f}, 3);
        const float ring = 0.5f + 0.5f * std::cos(kTurn * (d * 2.2f - t) + wobble * 2.5f);
        const float glint = std::pow(ring, 6.0f) * std::clamp((wobble - 0.3f) * 2.0f, 0.0f, 1.0f);
        if (glint < 0.02f) continue;
        px.Row(oy + static_cast<uint32_t>(y))[ox + static_cast<uint32_t>(x)] = Argb(glint * 0.45f, 0.88f, 0.95f, 1.0f);
      }
  }
  node.animations.push_back({name, tight.left, tight.top, w, h, frames, kColumns, kRippleRate, 1, 0, 0});
  return WriteDds(b.Dir() + "/" + name, px);
}

}  // namespace

bool AddFlames(Builder& b, NodePlan& node, const Camera& cam, Box3 box, int seed, const std::string& name) {
  const std::vector<PictureRect> rects = ProjectBox(cam, box.min, box.max);
  if (rects.size() != 1) return true;
  const PictureRect r = rects[0];
  const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  // Not where the picture's band cuts most of it off (a lamp overhead): its frames would be squashed flat. A close-up
  // whose top edge cuts off only the tips keeps its fire.
  if (w < 6 || h < 8 || 2 * h < w) return true;
  node.animations.push_back({name, r.left, r.top, w, h, kFlameFrames, kFlameFrames, kFlameRate, 1, 0, 0});
  return WriteDds(b.Dir() + "/" + name, FlameFrames(w, h, seed));
}

bool AddRenderedFlames(Builder& b, NodePlan& node, const Scene& scene, const Camera& cam, Box3 box,
                       const std::string& name, bool write) {
  const std::vector<PictureRect> rects = ProjectBox(cam, box.min, box.max);
  if (rects.size() != 1) return true;
  // A little beyond the box, and above the band the flat view shows: the perspective view reads higher, and a
  // flame's tip left still there would stand cut off above the moving one.
  constexpr int kMargin = 8;
  const int cols = cam.pinhole ? 1025 : cam.width;
  PictureRect r = rects[0];
  r.left = std::max(0, r.left - kMargin), r.right = std::min(cols - 1, r.right + kMargin);
  r.top = std::max(0, (r.top == kBandTop ? 0 : r.top) - kMargin),
  r.bottom = std::min(cam.height - 1, r.bottom + kMargin);
  if (!b.Rendering(name, r, write ? kFlameFrames : 0)) return true;  // the planning pass: counted, not rendered
  const PixelBuffer px =
      FlameFrames(scene, cam, r, write ? static_cast<int>(kFlameFrames) : 0, b.Options().threads, b.Options().quick);
  const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  if (w <= 0 || h <= 0) return true;
  node.animations.push_back({name, r.left, r.top, w, h, kFlameFrames, kFlameFrames, kFlameRate, 1, 0, 0});
  return !write || WriteDds(b.Dir() + "/" + name, px);
}

bool AddDriftingClouds(Builder& b, NodePlan& node, const Scene& scene, const Camera& cam, int seed,
                       const std::string& name) {
  // Six wisps round the panorama, high in the band both views show; each a loop of 24 frames at 3 a second, each at
  // its own point of the loop, so that they do not come and go together.
  constexpr int kWisps = 6, kWidth = 260, kHeight = 44, kDrift = 30;
  constexpr uint32_t kFrames = 24, kRate = 3;
  const uint32_t white = ShownColour(scene, {0.95f, 0.95f, 0.97f}) & 0xFFFFFFu;  // the sky's own clouds
  const float focal = static_cast<float>(cam.width) / kTurn;
  bool ok = true;
  for (int k = 0; k < kWisps; ++k) {
    uint32_t h = static_cast<uint32_t>(seed * 7919 + k * 104729) * 2654435761u;
    h ^= h >> 15;
    const int left = k * cam.width / kWisps + static_cast<int>(h % 240u);
    const int top = 84 + static_cast<int>((h >> 10) % 110u);
    const PictureRect r{left, top, std::min(cam.width - 1, left + kWidth + kDrift - 1), top + kHeight - 1};
    const int w = r.right - r.left + 1;
    const std::vector<Seen> seen = SeenIn(scene, cam, r);
    // Only the open sky, a pixel clear of whatever stands against it (its soft edge stays the picture's).
    auto at = [&](int x, int y) { return static_cast<size_t>(y - r.top) * static_cast<size_t>(w) + (x - r.left); };
    std::vector<uint8_t> open(seen.size(), 1);
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x)
        if (seen[at(x, y)].material >= 0)
          for (int yy = std::max(r.top, y - 1); yy <= std::min(r.bottom, y + 1); ++yy)
            for (int xx = std::max(r.left, x - 1); xx <= std::min(r.right, x + 1); ++xx) open[at(xx, yy)] = 0;
    PixelBuffer px = Canvas(static_cast<uint32_t>(w) * kFrames, kHeight);
    bool any = false;
    for (uint32_t f = 0; f < kFrames; ++f) {
      const float t = std::fmod(static_cast<float>(f) / kFrames + 0.37f * static_cast<float>(k), 1.0f);
      const float fade = std::sin(kTurn * 0.5f * t);  // nothing at the loop's ends: it forms and goes
      const float cx = static_cast<float>(r.left) + kWidth * 0.5f + kDrift * t, cy = r.top + kHeight * 0.5f;
      for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
          const float u = (static_cast<float>(x) + 0.5f - cx) / (kWidth * 0.5f);
          const float v = (static_cast<float>(y) + 0.5f - cy) / (kHeight * 0.5f);
          const float round = 1 - (u * u + v * v);
          if (round <= 0 || !open[at(x, y)]) continue;
          // The wisp's own texture drifts with it, and changes slowly as it goes.
          const float n =
              Fbm({u * 1.3f + static_cast<float>(k) * 5.3f, v * 0.8f, t * 0.8f + static_cast<float>(seed)}, 4);
          const float density = std::clamp((n * std::pow(round, 0.7f) - 0.22f) * 2.2f, 0.0f, 1.0f);
          const float up = (kHorizonRow - static_cast<float>(y)) / focal;  // near the horizon clouds thin, as above
          const float alpha = density * fade * 0.7f * std::min(1.0f, 4 * up / std::sqrt(1 + up * up));
          if (alpha < 0.01f) continue;
          px.Row(static_cast<uint32_t>(y - r.top))[f * static_cast<uint32_t>(w) + static_cast<uint32_t>(x - r.left)] =
              static_cast<uint32_t>(alpha * 255 + 0.5f) << 24 | white;
          any = true;
        }
    }
    if (!any) continue;
    const std::string file = name + std::to_string(k + 1) + ".dds";
    node.animations.push_back({file, r.left, r.top, w, kHeight, kFrames, kFrames, kRate, 1, 0, 0});
    ok &= WriteDds(b.Dir() + "/" + file, px);
  }
  return ok;
}

bool AddRipples(Builder& b, NodePlan& node, const Scene& scene, const Camera& cam, Box3 box, int water, V3 centre,
                const std::string& name) {
  const std::vector<PictureRect> rects = ProjectBox(cam, box.min, box.max);
  bool ok = true;
  for (size_t k = 0; k < rects.size(); ++k) {
    // Across the seam the water shows in two pieces, each its own animation.
    const std::string file = rects.size() == 1 ? name + ".dds" : name + static_cast<char>('a' + k) + ".dds";
    ok &= RipplesIn(b, node, scene, cam, rects[k], water, centre, file);
  }
  return ok;
}

}  // namespace world
