// The two pictures after the closing plaque, rendered like the rooms: the courtyard at dusk with the thanks and the
// credits over its sky, and the new morning, the chamber's door standing open on the light beyond.
#include <cmath>
#include <string>
#include <vector>

#include "Boards.h"
#include "FlatPictures.h"
#include "Places.h"
#include "puzzles/BoardLayouts.h"

namespace world {

using boards::Cut;
using velmora::PixelBuffer;

namespace {

constexpr V3 kDuskSun{-0.05f, 0.06f, 1.0f};

// The courtyard under a dusk sky, seen from before the plaque towards the gate, the sun going down beyond it.
Scene DuskYard() {
  Scene s;
  const int grass = s.AddMaterial(Mat(Pattern::Grass, 0x3E6A2C, 1.5f));
  const int path = s.AddMaterial(Mat(Pattern::Paving, 0xA49A88, 0.8f));
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xB8AA90, 1.1f));
  const int stone = s.AddMaterial(Mat(Pattern::Stone, 0xBDB4A2, 0.8f));
  const int water = s.AddMaterial(Mat(Pattern::Water, 0x2A4A6A, 0.5f, 1.2f));
  const int bark = s.AddMaterial(Mat(Pattern::Bark, 0x4A3424, 0.3f));
  const int leaves = s.AddMaterial(Mat(Pattern::Leaves, 0x3A5E26, 0.8f));
  const int wood = s.AddMaterial(Mat(Pattern::Wood, 0x5A3A22, 0.8f));
  s.Plane(0, grass);
  s.Box({-1.3f, 0, -11.5f}, {1.3f, 0.03f, 12}, path);
  s.Box({-12, 0, -12.2f}, {12, 2.4f, -11.5f}, wall);
  s.Box({-12, 0, 11.5f}, {12, 2.4f, 12.2f}, wall);
  s.Box({-12.2f, 0, -12}, {-11.5f, 2.4f, 12}, wall);
  s.Box({11.5f, 0, -12}, {12.2f, 2.4f, 12}, wall);
  // The gatehouse back into the hall, dark against the sunset.
  s.Box({-2.8f, 0, 11.5f}, {2.8f, 3.9f, 14.5f}, wall);
  s.Box({-3.0f, 3.9f, 11.35f}, {3.0f, 4.15f, 14.7f}, stone);
  s.Box({-1.8f, 0, 11.2f}, {-1.5f, 3.5f, 11.55f}, stone);
  s.Box({1.5f, 0, 11.2f}, {1.8f, 3.5f, 11.55f}, stone);
  s.Box({-1.8f, 3.2f, 11.2f}, {1.8f, 3.5f, 11.55f}, stone);
  s.Box({-1.5f, 0, 11.3f}, {1.5f, 3.2f, 11.9f}, wood);
  // The fountain, its water catching the last light.
  s.Cylinder({0, 0, -4}, 2.2f, 0.6f, stone);
  s.Cylinder({0, 0, -4}, 2.0f, 0.62f, water);
  s.Cylinder({0, 0, -4}, 0.3f, 1.7f, stone);
  s.Cone({0, 1.7f, -4}, 0.3f, 0.35f, 0.8f, stone);
  // Lamps lit on the gate's pillars for the evening.
  const int flame = s.AddMaterial(Glow({1.7f, 0.85f, 0.3f}));
  for (float x : {-2.0f, 2.0f}) {
    s.Box({x - 0.08f, 2.5f, 11.05f}, {x + 0.08f, 2.62f, 11.2f}, stone);
    s.objects.push_back({Shape::Sphere, {x, 2.78f, 11.1f}, {0.11f, 0, 0}, flame, false, 0, false});
    s.lights.push_back({{x, 2.8f, 10.8f}, {0.9f, 0.5f, 0.2f}, 0.1f, false});
  }
  for (V3 t : {V3{-5.5f, 0, 9}, V3{5.5f, 0, 9}, V3{-8, 0, 2}, V3{8, 0, 2}, V3{-7.5f, 0, -6}, V3{7.5f, 0, -6}}) {
    s.Cylinder(t, 0.22f, 2.6f, bark);
    s.Ellipsoid({t.x, 3.5f, t.z}, {1.6f, 1.35f, 1.6f}, leaves);
    s.Ellipsoid({t.x + 0.6f, 3.0f, t.z + 0.4f}, {1.1f, 0.9f, 1.1f}, leaves);
  }
  s.lights.push_back({kDuskSun, {2.3f, 1.25f, 0.6f}, 0.015f, true});
  // The sky's light on the yard (its picture is painted over afterwards): dim, blue above, warm low down.
  s.ambient = {0.03f, 0.032f, 0.05f};
  s.skyTop = {0.06f, 0.07f, 0.16f};
  s.skyHorizon = {0.3f, 0.2f, 0.18f};
  s.fogColour = {0.5f, 0.36f, 0.34f};
  s.fogDensity = 0.006f;
  s.exposure = 0.55f;
  s.bounce = 0.5f;
  return s;
}

// Paints the dusk over what the camera sees of the sky: deep blue high up, rose and then gold towards the
// horizon, the sun's glow where it sets and a few long clouds lit from below.
void DuskSky(PixelBuffer& px, const Scene& scene, const Camera& cam, V3 sun) {
  // Where the camera sees the sun, and the horizon below it.
  const float f = 512.0f / std::tan(cam.fovDegrees * kPi / 360.0f);
  const V3 fwd{0, std::sin(cam.pitch), std::cos(cam.pitch)}, up{0, std::cos(cam.pitch), -std::sin(cam.pitch)};
  const V3 d = Norm(sun);
  const float sunColumn = 512.0f + f * d.x / Dot(d, fwd), sunRow = kHorizonRow - f * Dot(d, up) / Dot(d, fwd);
  const float horizonRow = kHorizonRow + f * std::tan(cam.pitch);
  const std::vector<Seen> seen = SeenIn(scene, cam, {0, 0, 1024, cam.height - 1});
  for (int y = 0; y < cam.height; ++y)
    for (int x = 0; x < 1025; ++x) {
      if (seen[static_cast<size_t>(y) * 1025 + static_cast<size_t>(x)].material >= 0) continue;
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float t = std::clamp((horizonRow - fy) / 520.0f, 0.0f, 1.0f);  // 0 at the horizon, 1 high up
      const V3 gold{1.0f, 0.58f, 0.26f}, rose{0.6f, 0.28f, 0.36f}, blue{0.07f, 0.08f, 0.22f};
      V3 c = t < 0.18f ? gold + (rose - gold) * (t / 0.18f) : rose + (blue - rose) * std::min(1.0f, (t - 0.18f) / 0.4f);
      const float glow = std::hypot((fx - sunColumn) / 1.6f, fy - sunRow);
      c = c + V3{1.0f, 0.7f, 0.35f} * (0.55f * std::exp(-glow / 90.0f) + 0.25f * std::exp(-glow / 320.0f));
      if (std::hypot(fx - sunColumn, fy - sunRow) < 13.0f) c = V3{3.0f, 2.2f, 1.3f};  // the sun's own disc
      // Long thin clouds, their undersides lit by the sun below them.
      const float band = Fbm(V3{fx * 0.0022f, fy * 0.02f, 4.0f}, 4);
      const float cloud = std::clamp((band - 0.56f) * 4.0f, 0.0f, 1.0f) * std::clamp(t * 3.0f, 0.0f, 1.0f) *
                          std::clamp((1.0f - t) * 2.0f, 0.0f, 1.0f);
      const V3 lit = V3{1.0f, 0.58f, 0.42f} * (1.0f - 0.5f * t) + V3{0.25f, 0.16f, 0.22f} * t;
      c = c + (lit - c) * (cloud * 0.75f);
      px.Row(static_cast<uint32_t>(y))[x] = ShownColour(scene, c * (0.9f / scene.exposure));
    }
}

// A bronze plate rendered on its own, its face over picture pixels left..right, top..bottom, laid into `px` with
// its rim and the shadow it casts.
void LayPlate(PixelBuffer& px, int left, int top, int right, int bottom, const WorldOptions& options) {
  const boards::View v(40.0f, 2.0f);
  Scene s;
  const int bronze = s.AddMaterial(Mat(Pattern::Bronze, 0x9A7A40, 0.4f, 0.6f));
  const int dark = s.AddMaterial(Mat(Pattern::Bronze, 0x5E4822, 0.4f, 0.5f));
  const float l = static_cast<float>(left), t = static_cast<float>(top), r = static_cast<float>(right),
              b = static_cast<float>(bottom);
  v.Slab(s, l - 6, t - 6, r + 6, b + 6, 0.0f, 0.02f, dark);
  v.Slab(s, l, t, r, b, 0.006f, 0.006f, bronze);
  for (float x : {l + 10, r - 10})
    for (float y : {t + 10, b - 10}) s.Sphere(v.At(x, y, 0.006f), v.Size(4, 0.006f), dark);
  s.lights.push_back({{-0.6f, 1.2f, 0.4f}, {1.5f, 1.2f, 0.85f}, 0.4f, false});
  s.ambient = {0.12f, 0.1f, 0.1f};
  s.skyTop = s.skyHorizon = {0, 0, 0};
  s.bounce = 0;
  const PixelBuffer plate = boards::Render(s, v, options);
  // The plate's shadow on the picture behind it, then the plate.
  for (int y = top - 6; y <= bottom + 16; ++y)
    for (int x = left - 6; x <= right + 16; ++x) {
      const float dx = std::max({0.0f, static_cast<float>(left + 4 - x), static_cast<float>(x - right - 10)});
      const float dy = std::max({0.0f, static_cast<float>(top + 4 - y), static_cast<float>(y - bottom - 10)});
      const float k = 1.0f - 0.55f * std::clamp(1.0f - std::hypot(dx, dy) / 6.0f, 0.0f, 1.0f);
      uint32_t& p = px.Row(static_cast<uint32_t>(y))[x];
      const uint32_t c = p;
      p = 0xFF000000u | (static_cast<uint32_t>(static_cast<float>((c >> 16) & 0xFF) * k) << 16) |
          (static_cast<uint32_t>(static_cast<float>((c >> 8) & 0xFF) * k) << 8) |
          static_cast<uint32_t>(static_cast<float>(c & 0xFF) * k);
    }
  for (int y = top - 6; y <= bottom + 6; ++y)
    for (int x = left - 6; x <= right + 6; ++x)
      px.Row(static_cast<uint32_t>(y))[x] = plate.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  boards::Sheen(px, left, top, right, bottom, 0.3f);
}

}  // namespace

PixelBuffer EndingBoard(const WorldOptions& options) {
  const Scene yard = DuskYard();
  Camera cam;
  cam.eye = {0, 1.6f, -2.0f};
  cam.pinhole = true;
  cam.fovDegrees = 64.0f;
  cam.pitch = 0.2f;
  PixelBuffer px = RenderPanorama(yard, cam, std::max(1, options.threads), options.quick);
  DuskSky(px, yard, cam, kDuskSun);

  const Rgba gold = Col(0xF2DDA8), pale = Col(0xEEE3CC), soft = Col(0xE8DDC8);
  boards::Caption(px, velmora::kSerifBoldFont, 72, "VELMORA", 512, 146, gold, 0.75f);
  boards::Caption(px, velmora::kSerifFont, 24, "The three fires burn, and every way is walked.", 512, 216, pale);
  boards::Caption(px, velmora::kSerifFont, 24, "Thank you for playing.", 512, 250, pale);
  const char* credits[] = {"made by the Velmora team", "rooms, stone and light: our own ray tracer",
                           "wind, water and fire: our own synthesiser",
                           "boards, words and puzzles: carved and lit in code"};
  for (int i = 0; i < 4; ++i)
    boards::Caption(px, velmora::kSerifFont, 18, credits[i], 512, 304.0f + 29.0f * static_cast<float>(i), soft, 0.85f);
  const ButtonRect& b = kBeginAgainButton;
  LayPlate(px, b.left + 6, b.top + 6, b.right - 6, b.bottom - 6, options);
  boards::CarveText(px, velmora::kSerifBoldFont, 24, "BEGIN AGAIN", (b.left + b.right + 1) / 2.0f,
                    (b.top + b.bottom + 1) / 2.0f, Cut{1.3f, 0.6f, 1.2f, false, true, Col(0x2A1A0C)});
  boards::BackBand(px, kBackBandTop);
  return px;
}

PixelBuffer NewMorningBoard(const WorldOptions& options) {
  Scene s;
  const int floor = s.AddMaterial(Mat(Pattern::Tiles, 0x9A8F7E));
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xA8946F, 1.2f));
  const int dark = s.AddMaterial(Mat(Pattern::Blocks, 0x7A7266, 0.7f));
  const int wood = s.AddMaterial(Mat(Pattern::Wood, 0x6E4628, 0.8f));
  const int iron = s.AddMaterial(Mat(Pattern::Metal, 0x5A5E64, 0.3f, 0.5f));
  const int beyond = s.AddMaterial(Glow({2.7f, 2.3f, 1.6f}));
  const int passage = s.AddMaterial(Mat(Pattern::Blocks, 0xA49884));
  s.Box({-8, 0, -6}, {8, 6, 20}, s.AddMaterial(Mat(Pattern::Plain, 0x2A2219)), 0, true);
  s.Plane(0.002f, floor);
  // The chamber's wall and the door's stone frame; the door swung in on its hinge at the right.
  s.Box({-8, 0, 3.0f}, {-1.5f, 6, 3.4f}, wall);
  s.Box({1.5f, 0, 3.0f}, {8, 6, 3.4f}, wall);
  s.Box({-1.5f, 3.6f, 3.0f}, {1.5f, 6, 3.4f}, wall);
  s.Box({-1.5f, 0, 2.9f}, {-1.1f, 3.4f, 3.4f}, dark);
  s.Box({1.1f, 0, 2.9f}, {1.5f, 3.4f, 3.4f}, dark);
  s.Box({-1.5f, 3.0f, 2.9f}, {1.5f, 3.6f, 3.4f}, dark);
  const V3 hinge{1.1f, 0, 3.05f};
  const float swing = -1.25f;
  s.Turn(s.Box({-1.1f, 0, 3.05f}, {1.1f, 3.0f, 3.2f}, wood), hinge, swing);
  s.Turn(s.Box({-1.1f, 0.7f, 3.0f}, {1.1f, 0.85f, 3.05f}, iron), hinge, swing);
  s.Turn(s.Box({-1.1f, 2.15f, 3.0f}, {1.1f, 2.3f, 3.05f}, iron), hinge, swing);
  // The passage beyond, and the morning at its end.
  s.Box({-1.6f, 0, 3.4f}, {-1.1f, 3.6f, 12.4f}, passage);
  s.Box({1.1f, 0, 3.4f}, {1.6f, 3.6f, 12.4f}, passage);
  s.Box({-1.6f, 3.0f, 3.4f}, {1.6f, 3.6f, 12.4f}, passage);
  s.Box({-1.2f, 0, 12.2f}, {1.2f, 3.0f, 12.4f}, beyond);
  s.lights.push_back({{0, 2.2f, 11.6f}, {2.6f, 2.2f, 1.5f}, 0.8f, false});
  s.lights.push_back({{0, 2.3f, 4.0f}, {1.9f, 1.6f, 1.1f}, 0.5f, false});         // the morning spilling in
  s.lights.push_back({{-1.5f, 9.0f, -1.0f}, {0.28f, 0.3f, 0.36f}, 1.5f, false});  // grey dawn through the oculus
  s.ambient = {0.02f, 0.02f, 0.025f};
  s.exposure = 1.0f;
  Camera cam;
  cam.eye = {-0.4f, 1.6f, -4.6f};
  cam.pinhole = true;
  cam.fovDegrees = 60.0f;
  cam.pitch = 0.02f;
  PixelBuffer px = RenderPanorama(s, cam, std::max(1, options.threads), options.quick);
  boards::Vignette(px, 0.45f);
  const Rgba gold = Col(0xF2DDA8), pale = Col(0xE8DCC4);
  boards::Caption(px, velmora::kSerifBoldFont, 40, "A new morning", 512, 128, gold, 0.75f);
  boards::Caption(px, velmora::kSerifFont, 22, "The door stands open. The rooms of Velmora wait to be walked again.",
                  512, 176, pale);
  boards::Caption(px, velmora::kSerifFont, 20, "click anywhere to wake in the chamber", 512, 668, pale);
  boards::BackBand(px, kBackBandTop);
  return px;
}

}  // namespace world
