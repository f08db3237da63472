#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "FlatPictures.h"
#include "Paint.h"
#include "Places.h"
#include "Props.h"
#include "Sounds.h"
#include "media/Picture.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"

namespace world {

namespace assets = velmora::assets;
using velmora::PixelBuffer;

namespace {

// ---- The courtyard under the sky, where the ways end ----------------------------------------------------
// x runs east, z north. The hall the player leaves stands along the south side, its gable end the courtyard's
// south front (the face at z = kFront); a garden of four lawns between paved walks, the fountain where they cross,
// the closing plaque set in a monument on the north wall.

constexpr float kFront = -12.5f;      // the hall's north face
constexpr float kSide = 10.5f;        // the east wall's face (the west's at -kSide)
constexpr float kDoorTop = 2.75f;     // the doorway's arch springs here...
constexpr float kDoorHalf = 1.3f;     // ...over this half width
constexpr float kThreshold = 0.45f;   // the top of the steps
constexpr V3 kCentre{0, 0, 4.0f};     // the fountain's middle
constexpr float kStreamTop = 2.25f;   // the upper bowl's lip, where its water spills
constexpr float kWaterLevel = 0.62f;  // the basin's still water

constexpr Box3 kFountain{{-2.6f, 0, 1.4f}, {2.6f, 3.1f, 6.6f}};
constexpr Box3 kPlaque{{-1.7f, 0.95f, 11.2f}, {1.7f, 2.95f, 11.3f}};
constexpr Box3 kGate{{-kDoorHalf, kThreshold, kFront - 0.05f}, {kDoorHalf, kDoorTop + kDoorHalf, kFront + 0.1f}};
// The basin's still water, where the ripples shine.
constexpr Box3 kWater{{-2.2f, kWaterLevel - 0.04f, 1.8f}, {2.2f, kWaterLevel + 0.02f, 6.2f}};
constexpr V3 kSpout{0, kWaterLevel, 4.0f};

// The courtyard's scene, and what the things that move in its pictures need to know of it.
struct Yard {
  Scene scene;
  int water = 0;
  Box3 torches[2];  // where the torches' flames burn
};

// Helpers that build in the scene: boxes, turned boxes, lying cylinders, the place's larger pieces.
struct Build {
  Scene& s;

  int Box(V3 a, V3 b, int mat, int id = 0) { return s.Box(a, b, mat, id); }
  // A box about `centre` with half sizes `half`, turned about `pivot` as Scene::Turn turns.
  int Turned(V3 centre, V3 half, V3 pivot, float yaw, float pitch, float roll, int mat, int id = 0) {
    return s.Turn(s.Box(centre - half, centre + half, mat, id), pivot, yaw, pitch, roll);
  }
  // A disc on the south front (axis along z), from the wall at z = kFront - 0.1 out to `front`.
  int FrontDisc(float x, float y, float r, float front, int mat, int id = 0) {
    const V3 base{x, y, front};
    return s.Turn(s.Cylinder(base, r, front - (kFront - 0.1f), mat, id), base, 0, kPi / 2);
  }
  // A regular octagon of apothem `r` standing on y0 up to y1: four bars across it, each turned by 45 degrees more
  // (their union is the octagon; two squares would make a star).
  void Octagon(V3 c, float r, float y0, float y1, int mat, int id = 0) {
    const float side = r * std::tan(kPi / 8);
    for (int k = 0; k < 4; ++k)
      Turned({c.x, (y0 + y1) / 2, c.z}, {side, (y1 - y0) / 2, r}, c, static_cast<float>(k) * kPi / 4, 0, 0, mat, id);
  }
  // A cone (or cylinder) from `base` leaning `lean` radians from upright towards the direction `toward`.
  int Leaning(V3 base, float r, float h, float top, float toward, float lean, int mat) {
    return s.Turn(s.Cone(base, r, h, top, mat), base, toward, -lean);
  }
  void NoShadow(int i) { s.objects[static_cast<size_t>(i)].castsShadow = false; }
};

// A tree: a tapering trunk, two limbs, and a crown of overlapping masses of leaves in several greens.
void Tree(Build& b, V3 foot, float height, int seed, int bark, const int* leaves) {
  auto hash = [seed](int k) {
    uint32_t h = static_cast<uint32_t>(seed * 7919 + k * 104729) * 2654435761u;
    h ^= h >> 13;
    return static_cast<float>(h % 1000u) / 1000.0f;
  };
  const float k = height / 5.5f, trunk = 2.7f * k;
  b.Leaning(foot, 0.3f * k, trunk + 0.4f, 0.14f * k, hash(1) * 2 * kPi, 0.05f, bark);
  for (int i = 0; i < 2; ++i) {
    const float toward = hash(2) * 2 * kPi + static_cast<float>(i) * (2.4f + hash(3));
    b.Leaning(foot + V3{0, trunk * (0.62f + 0.16f * static_cast<float>(i)), 0}, 0.11f * k, 1.6f * k, 0.04f * k, toward,
              0.8f + 0.2f * hash(5 + i), bark);
  }
  const V3 top = foot + V3{0, trunk + 1.25f * k, 0};
  b.s.Ellipsoid(top + V3{0, 0.25f * k, 0}, V3{1.65f, 1.3f, 1.6f} * k, leaves[seed % 3]);
  for (int i = 0; i < 3; ++i) {
    const float a = (static_cast<float>(i) + 0.5f * hash(10 + i)) * 2 * kPi / 3, r = (1.0f + 0.35f * hash(20 + i)) * k;
    const V3 c = top + V3{r * std::sin(a), (-0.55f + 1.0f * hash(30 + i)) * k, r * std::cos(a)};
    const float size = (0.9f + 0.3f * hash(40 + i)) * k;
    b.s.Ellipsoid(c, V3{size * 1.1f, size * 0.82f, size}, leaves[(i + seed + 1) % 3]);
  }
}

// A torch on the south front at `wall`: an iron arm holding a cup, its flame, and the flame's warm light.
Box3 Torch(Build& b, V3 wall, int iron, int flame) {
  b.Box(wall + V3{-0.025f, -0.03f, -0.05f}, wall + V3{0.025f, 0.02f, 0.26f}, iron);
  b.s.Cone(wall + V3{0, -0.1f, 0.26f}, 0.035f, 0.14f, 0.1f, iron);
  const V3 base = wall + V3{0, 0.03f, 0.26f};
  b.NoShadow(b.s.Cone(base, 0.1f, 0.48f, 0.015f, flame));
  b.s.lights.push_back({base + V3{0, 0.45f, 0.08f}, {1.5f, 0.8f, 0.32f}, 0.15f, false, 0.4f});
  return {base - V3{0.18f, 0.04f, 0.18f}, base + V3{0.18f, 0.6f, 0.18f}};
}

// A lamp post: an iron post on a foot, a glazed lantern under a cap.
void LampPost(Build& b, V3 foot, int iron, int glass) {
  b.s.Cone(foot, 0.1f, 2.62f, 0.04f, iron);
  b.Box(foot + V3{-0.13f, 2.62f, -0.13f}, foot + V3{0.13f, 2.98f, 0.13f}, glass);
  b.s.Cone(foot + V3{0, 2.98f, 0}, 0.2f, 0.2f, 0.03f, iron);
}

// A sundial: a turned pedestal, a stone table with the bronze dial, and its gnomon pointing north.
void Sundial(Build& b, V3 foot, int stone, int bronze) {
  b.s.Cone(foot, 0.3f, 0.92f, 0.15f, stone);
  b.Box(foot + V3{-0.3f, 0.92f, -0.3f}, foot + V3{0.3f, 1.0f, 0.3f}, stone);
  b.s.Cylinder(foot + V3{0, 1.0f, 0}, 0.26f, 0.015f, bronze);
  const V3 g = foot + V3{0, 1.08f, 0.02f};
  b.Turned(g, {0.012f, 0.07f, 0.16f}, g, 0, -0.55f, 0, bronze);
}

// A well: a round curb of blocks with a coping, dark water, two posts with a beam and a roof, a bucket on the beam.
void Well(Build& b, V3 foot, int blocks, int stone, int dark, int wood) {
  b.s.Cylinder(foot, 0.78f, 0.78f, blocks);
  b.s.Cylinder(foot + V3{0, 0.78f, 0}, 0.86f, 0.1f, stone);
  b.s.Cylinder(foot + V3{0, 0.8f, 0}, 0.62f, 0.09f, dark);
  for (float z : {-0.74f, 0.62f}) b.Box(foot + V3{-0.06f, 0.8f, z}, foot + V3{0.06f, 2.15f, z + 0.12f}, wood);
  const V3 beam = foot + V3{0, 1.78f, -0.8f};
  b.s.Turn(b.s.Cylinder(beam, 0.06f, 1.6f, wood), beam, 0, -kPi / 2);  // along +z
  for (float side : {-1.0f, 1.0f})
    b.Turned(foot + V3{side * 0.42f, 2.3f, 0}, {0.5f, 0.035f, 0.95f}, foot + V3{0, 2.3f, 0}, 0, 0, -side * 0.6f, wood);
  b.s.Cone(foot + V3{0.2f, 0.89f, 0.3f}, 0.12f, 0.24f, 0.15f, wood);  // the bucket, set on the coping
}

// A square stone planter with a shrub in flower.
void Planter(Build& b, V3 foot, int stone, int leaf, int flower) {
  b.Box(foot + V3{-0.36f, 0, -0.36f}, foot + V3{0.36f, 0.62f, 0.36f}, stone);
  b.s.Ellipsoid(foot + V3{0, 0.9f, 0}, {0.42f, 0.4f, 0.42f}, leaf);
  b.s.Ellipsoid(foot + V3{0.08f, 1.12f, -0.06f}, {0.26f, 0.2f, 0.26f}, flower);
}

// The closing words, in letters that read from the fountain: the heading large, the thanks below it, a carved
// border round them.
PixelBuffer PlaqueWords() {
  constexpr int kW = 1600, kH = 900;
  PixelBuffer px = Canvas(kW, kH);
  const PixelBuffer head = TextBlock(kW, 560, {"HERE THE WAYS", "OF VELMORA END"}, 170, velmora::kSerifBoldFont);
  const PixelBuffer thanks =
      TextBlock(kW, 330, {"you have found its heart", "thank you for walking its rooms"}, 82, velmora::kSerifFont);
  auto copy = [&](const PixelBuffer& from, int top) {
    for (uint32_t y = 0; y < from.Height() && top + static_cast<int>(y) < kH; ++y)
      for (uint32_t x = 0; x < from.Width(); ++x)
        px.Row(static_cast<uint32_t>(top) + y)[x] = std::max(px.Row(static_cast<uint32_t>(top) + y)[x], from.At(x, y));
  };
  copy(head, 10);
  copy(thanks, 545);
  const Rgba ink{1, 1, 1, 1};
  FillRect(px, 330, 552, kW - 330, 560, ink);  // a rule between the heading and the thanks
  for (int inset : {18, 34}) {
    const int t = inset == 18 ? 10 : 4;
    FillRect(px, inset, inset, kW - inset, inset + t, ink);
    FillRect(px, inset, kH - inset - t, kW - inset, kH - inset, ink);
    FillRect(px, inset, inset, inset + t, kH - inset, ink);
    FillRect(px, kW - inset - t, inset, kW - inset, kH - inset, ink);
  }
  return px;
}

Yard CourtyardScene(const PixelBuffer& words) {
  Yard y;
  Scene& s = y.scene;
  Build b{s};
  auto mat = [&](Pattern p, uint32_t rgb, float scale = 1.0f, float shine = 0.0f, float bump = 0.6f) {
    Material m = Mat(p, rgb, scale, shine);
    m.bump = bump;
    return s.AddMaterial(m);
  };
  const int grass = mat(Pattern::Grass, 0x3C6A24, 1.5f);
  const int paving = mat(Pattern::Paving, 0xA89C86, 0.9f, 0, 0.8f);
  const int kerb = mat(Pattern::Stone, 0x8E8676, 0.5f);
  const int wall = mat(Pattern::Blocks, 0xB0A286, 1.1f, 0, 0.8f);
  const int front = mat(Pattern::Blocks, 0xB8A484, 1.35f, 0, 0.9f);
  const int dressed = mat(Pattern::Stone, 0xC8BCA0, 0.7f, 0, 0.5f);
  const int weathered = mat(Pattern::Stone, 0x7E7666, 0.5f, 0, 0.8f);
  const int glass = mat(Pattern::Metal, 0x1A222C, 0.6f, 0.9f);
  const int oak = mat(Pattern::Wood, 0x3C2818, 0.7f, 0, 0.7f);
  const int wood = mat(Pattern::Wood, 0x5A3E26, 0.8f, 0, 0.7f);
  const int iron = mat(Pattern::Metal, 0x2A2826, 0.5f, 0.5f);
  const int bronze = mat(Pattern::Bronze, 0x5E4828, 0.4f, 0.25f);
  y.water = mat(Pattern::Water, 0x3A6A8A, 0.5f, 1.2f);
  const int bark = mat(Pattern::Bark, 0x564434, 0.4f, 0, 0.9f);
  const int leaves[3] = {mat(Pattern::Leaves, 0x33602A, 0.22f), mat(Pattern::Leaves, 0x4A7430, 0.2f),
                         mat(Pattern::Leaves, 0x284C1E, 0.25f)};
  const int hedge = mat(Pattern::Leaves, 0x2E5424, 0.16f);
  const int cypress = mat(Pattern::Leaves, 0x22401C, 0.3f);
  const int blossom = mat(Pattern::Leaves, 0xB05C86, 0.12f), gorse = mat(Pattern::Leaves, 0xD0B440, 0.12f);
  const int terracotta = mat(Pattern::Ceramic, 0xA05A3A, 0.5f, 0.2f);
  s.materials[static_cast<size_t>(terracotta)].colour2 = {0.45f, 0.24f, 0.15f};
  const int dark = mat(Pattern::Stone, 0x1E2224, 0.4f);
  const int earth = mat(Pattern::Stone, 0x4A3A2A, 0.3f, 0, 0.9f);
  const int lantern = mat(Pattern::Plain, 0xB0A480, 1.0f, 0.6f);
  Material plaque = Mat(Pattern::Marble, 0xE4DCCA, 0.7f, 0.15f);
  plaque.colour2 = {0.8f, 0.76f, 0.68f};
  plaque.decal = &words;
  plaque.decalMin = {-1.6f, 1.05f, kPlaque.min.z}, plaque.decalMax = {1.6f, 2.85f, kPlaque.min.z};
  plaque.decalNormal = {0, 0, -1};
  plaque.decalInk = {0.015f, 0.013f, 0.012f};
  const int plaqueMat = s.AddMaterial(plaque);
  const int flame = FlameMaterial(s, 3.0f);
  const float F = kFront;

  // ---- The ground: lawns, the walks with their kerbs, the square round the fountain.
  s.Plane(0, grass);
  b.Box({-1.5f, 0, F}, {1.5f, 0.03f, 0.2f}, paving);       // from the hall's steps to the square
  b.Box({-5.2f, 0, F}, {5.2f, 0.03f, F + 2.4f}, paving);   // before the hall
  b.Box({-3.6f, 0, 7.8f}, {3.6f, 0.03f, 11.5f}, paving);   // on to the monument
  b.Box({4.0f, 0, 3.0f}, {kSide, 0.03f, 5.0f}, paving);    // the east walk
  b.Box({-kSide, 0, 3.0f}, {-4.0f, 0.03f, 5.0f}, paving);  // the west walk
  s.Cylinder(kCentre, 4.45f, 0.05f, kerb);
  s.Cylinder(kCentre, 4.3f, 0.055f, paving);
  for (float x : {-1.62f, 1.5f}) b.Box({x, 0, F + 2.4f}, {x + 0.12f, 0.06f, -0.1f}, kerb);

  // ---- The garden's walls: courses of blocks over a weathered footing, a coping, piers.
  const float wallTop = 3.0f;
  const float E = kSide, thick = 0.7f;
  const Box3 walls[5] = {{{-E - thick, 0, F - thick}, {-E, wallTop, 12.2f}},
                         {{E, 0, F - thick}, {E + thick, wallTop, 12.2f}},
                         {{-E - thick, 0, 11.5f}, {E + thick, wallTop, 12.2f}},
                         {{-E - thick, 0, F - thick}, {-8.0f, wallTop, F}},
                         {{8.0f, 0, F - thick}, {E + thick, wallTop, F}}};
  for (int k = 0; k < 5; ++k) {
    const Box3& w = walls[k];
    b.Box(w.min, w.max, wall);
    b.Box(w.min - V3{0.1f, 0, 0.1f} + V3{0, wallTop, 0}, w.max + V3{0.1f, 0.14f, 0.1f}, dressed);  // the coping
    if (k < 3) b.Box(w.min - V3{0.07f, 0, 0.07f}, V3{w.max.x + 0.07f, 0.42f, w.max.z + 0.07f}, weathered);
  }
  for (float z : {-5.5f, 8.8f})
    for (float x : {-E, E}) {
      const float in = x < 0 ? 0.22f : -0.22f;
      b.Box({std::min(x, x + in), 0, z - 0.32f}, {std::max(x, x + in), wallTop + 0.3f, z + 0.32f}, wall);
      b.Box({std::min(x, x + in * 1.4f), wallTop + 0.3f, z - 0.42f},
            {std::max(x, x + in * 1.4f), wallTop + 0.45f, z + 0.42f}, dressed);
    }
  // Ivy climbing the west wall, and cypresses beyond the walls.
  s.Ellipsoid({-E, 1.6f, -1.6f}, {0.25f, 1.5f, 1.3f}, leaves[2]);
  for (V3 c : {V3{-13.5f, 4.2f, 6}, V3{13.2f, 4.6f, -1}, V3{-6.0f, 4.4f, 14.5f}})
    s.Ellipsoid(c, {1.1f, 4.4f, 1.1f}, cypress);

  // ---- The hall's north front: a gable end on a plinth, between corner buttresses, with pilasters, tall arched
  // windows like those inside, a cornice and a pediment with an oculus under the roof.
  const float eaves = 7.45f, slope = 0.3f, halfSpan = 8.6f, apex = eaves + halfSpan * std::tan(slope);
  b.Box({-8.0f, 0, F - 9.0f}, {8.0f, eaves, F}, front);
  b.Box({-8.1f, 0, F - 0.1f}, {8.1f, 0.7f, F + 0.18f}, weathered);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * 7.6f, x1 = side * 8.65f;
    b.Box({std::min(x0, x1), 0, F - 0.1f}, {std::max(x0, x1), 3.6f, F + 0.62f}, front);
    b.Box({std::min(x0, x1), 3.6f, F - 0.1f}, {std::max(x0, x1), eaves, F + 0.36f}, front);
    const float px = side * 4.3f;
    b.Box({px - 0.35f, 0.7f, F - 0.1f}, {px + 0.35f, 6.6f, F + 0.2f}, dressed);
    b.Box({px - 0.48f, 6.55f, F - 0.1f}, {px + 0.48f, 6.86f, F + 0.32f}, dressed);
    // A window of the hall: a stone surround with an arched head and a sill, leaded glass parted by a mullion.
    const float wx = side * 6.1f;
    b.Box({wx - 0.75f, 3.95f, F - 0.1f}, {wx + 0.75f, 5.9f, F + 0.08f}, dressed);
    b.FrontDisc(wx, 5.9f, 0.75f, F + 0.08f, dressed);
    b.Box({wx - 0.58f, 4.1f, F - 0.1f}, {wx + 0.58f, 5.9f, F + 0.1f}, glass);
    b.FrontDisc(wx, 5.9f, 0.58f, F + 0.1f, glass);
    b.Box({wx - 0.88f, 3.82f, F - 0.1f}, {wx + 0.88f, 4.02f, F + 0.24f}, dressed);  // the sill
    b.Box({wx - 0.04f, 4.1f, F - 0.1f}, {wx + 0.04f, 6.45f, F + 0.13f}, dressed);   // the mullion
  }
  b.Box({-8.15f, 6.86f, F - 0.1f}, {8.15f, 7.1f, F + 0.24f}, dressed);  // the frieze
  b.Box({-8.85f, 7.1f, F - 0.1f}, {8.85f, eaves, F + 0.48f}, dressed);  // the cornice
  const float rake = halfSpan / std::cos(slope);
  for (float side : {-1.0f, 1.0f}) {
    const V3 top{0, apex, F};
    const float roll = side < 0 ? slope : -slope;
    // The tympanum and the raking cornice above it: their lower parts lie hidden in the wall.
    b.s.Turn(b.Box({side < 0 ? -rake : 0, apex - 3.0f, F - 0.3f}, {side < 0 ? 0 : rake, apex, F}, front), top, 0, 0,
             roll);
    b.s.Turn(b.Box({side < 0 ? -rake - 0.45f : -0.02f, apex - 0.05f, F - 0.25f},
                   {side < 0 ? 0.02f : rake + 0.45f, apex + 0.3f, F + 0.45f}, dressed),
             top, 0, 0, roll);
  }
  b.FrontDisc(0, apex - 1.25f, 0.7f, F + 0.06f, dressed);  // the oculus
  b.FrontDisc(0, apex - 1.25f, 0.52f, F + 0.08f, glass);
  b.Box({-0.35f, apex + 0.15f, F - 0.2f}, {0.35f, apex + 0.7f, F + 0.3f}, dressed);  // the acroterion
  // A bronze roundel in a sunk panel over the door.
  b.Box({-1.0f, 4.9f, F - 0.1f}, {1.0f, 6.3f, F + 0.08f}, weathered);
  b.FrontDisc(0, 5.6f, 0.42f, F + 0.15f, bronze);

  // The doorway: two leaves of oak, boarded upright, under a round arch of voussoirs, on three steps.
  {
    const float h = kDoorTop - kThreshold;
    const V3 mid{0, kThreshold + h / 2, F};
    b.s.Turn(b.Box(mid - V3{h / 2, kDoorHalf, 0.05f}, mid + V3{h / 2, kDoorHalf, 0.06f}, oak, 30), mid, 0, 0, kPi / 2);
  }
  // Over the door a fanlight, its glazing bars spread like rays.
  b.FrontDisc(0, kDoorTop, kDoorHalf, F + 0.03f, glass, 30);
  for (float a : {-0.75f, 0.0f, 0.75f})
    b.s.Turn(b.Box({-0.025f, kDoorTop, F}, {0.025f, kDoorTop + kDoorHalf, F + 0.05f}, iron, 30), {0, kDoorTop, F}, 0, 0,
             a);
  b.Box({-kDoorHalf, kDoorTop - 0.08f, F}, {kDoorHalf, kDoorTop + 0.04f, F + 0.1f}, iron, 30);
  for (float yb : {1.05f, 2.05f}) b.Box({-1.26f, yb, F}, {1.26f, yb + 0.08f, F + 0.08f}, iron, 30);
  for (float side : {-1.0f, 1.0f}) {
    const float in = side * kDoorHalf, out = side * (kDoorHalf + 0.45f);
    b.Box({std::min(in, out), kThreshold, F - 0.1f}, {std::max(in, out), kDoorTop, F + 0.3f}, dressed);
    const float ia = side * (kDoorHalf - 0.05f), oa = side * (kDoorHalf + 0.55f);
    b.Box({std::min(ia, oa), kDoorTop - 0.16f, F - 0.1f}, {std::max(ia, oa), kDoorTop + 0.04f, F + 0.34f}, dressed);
  }
  constexpr int kVoussoirs = 7;
  for (int k = 0; k < kVoussoirs; ++k) {
    const float theta = kPi * (static_cast<float>(k) + 0.5f) / kVoussoirs;
    const bool key = k == kVoussoirs / 2;
    const float r0 = kDoorHalf, r1 = kDoorHalf + (key ? 0.7f : 0.5f), half = key ? 0.32f : 0.29f;
    b.s.Turn(b.Box({-half, kDoorTop + r0, F - 0.1f}, {half, kDoorTop + r1, F + (key ? 0.36f : 0.3f)}, dressed),
             {0, kDoorTop, F}, 0, 0, theta - kPi / 2);
  }
  for (int k = 0; k < 3; ++k) {
    const float w = 2.8f - 0.3f * static_cast<float>(k), d = 1.1f - 0.35f * static_cast<float>(k);
    b.Box({-w, 0, F - 0.1f}, {w, 0.15f * static_cast<float>(k + 1), F + d}, dressed);
  }
  // Torches either side of the door, burning for the fires kindled within; statues on plinths before the front,
  // and shrubs at its corners.
  for (int k = 0; k < 2; ++k) y.torches[k] = Torch(b, {(k == 0 ? -1.0f : 1.0f) * 2.4f, 2.2f, F}, iron, flame);
  for (float side : {-1.0f, 1.0f}) {
    const float sx = side * 3.25f;
    b.Box({sx - 0.45f, 0, F + 0.15f}, {sx + 0.45f, 0.25f, F + 1.05f}, weathered);
    b.Box({sx - 0.36f, 0.25f, F + 0.24f}, {sx + 0.36f, 1.2f, F + 0.96f}, dressed);
    Statue(s, {sx, 1.2f, F + 0.6f}, -side * 0.25f, dressed, 1.75f);
    s.Ellipsoid({side * 7.05f, 0.6f, F + 1.1f}, {0.85f, 0.7f, 0.75f}, leaves[side < 0 ? 0 : 2]);
  }

  // ---- The fountain: an octagonal basin with a moulded coping, a column with an upper bowl whose water falls
  // in streams into the basin (painted over the pictures: see AddFallingWater).
  s.Cylinder(kCentre, 2.5f, 0.14f, weathered, 31);
  b.Octagon(kCentre, 2.22f, 0.1f, 0.56f, dressed, 31);
  b.Octagon(kCentre, 1.99f, 0.5f, kWaterLevel, y.water, 31);
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * kPi / 4;
    b.Turned(kCentre + V3{0, 0.64f, 2.15f}, {0.98f, 0.09f, 0.2f}, kCentre, a, 0, 0, dressed, 31);
  }
  s.Cylinder(kCentre + V3{0, 0.5f, 0}, 0.52f, 0.32f, dressed, 31);
  s.Cone(kCentre + V3{0, 0.82f, 0}, 0.4f, 0.15f, 0.22f, dressed, 31);
  s.Cylinder(kCentre + V3{0, 0.97f, 0}, 0.2f, 0.85f, dressed, 31);
  s.Cone(kCentre + V3{0, 1.82f, 0}, 0.22f, 0.16f, 0.38f, dressed, 31);
  s.Cone(kCentre + V3{0, 1.98f, 0}, 0.36f, 0.25f, 0.95f, dressed, 31);
  s.Cylinder(kCentre + V3{0, kStreamTop - 0.04f, 0}, 0.99f, 0.09f, dressed, 31);
  s.Cone(kCentre + V3{0, kStreamTop, 0}, 0.14f, 0.36f, 0.06f, dressed, 31);
  s.Ellipsoid(kCentre + V3{0, kStreamTop + 0.4f, 0}, {0.07f, 0.1f, 0.07f}, dressed, 31);

  // ---- The monument on the north wall, the plaque set in it between pilasters under a pediment.
  const float mz = 11.5f;
  b.Box({-2.9f, 0, mz - 0.55f}, {2.9f, 0.7f, mz}, weathered);
  b.Box({-2.55f, 0.7f, mz - 0.25f}, {2.55f, 3.35f, mz}, dressed);
  for (float side : {-1.0f, 1.0f}) {
    b.Box({side < 0 ? -2.55f : 2.05f, 0.7f, mz - 0.42f}, {side < 0 ? -2.05f : 2.55f, 3.35f, mz - 0.2f}, dressed);
    b.Box({side < 0 ? -2.65f : 1.95f, 3.05f, mz - 0.48f}, {side < 0 ? -1.95f : 2.65f, 3.35f, mz - 0.2f}, dressed);
  }
  b.Box({-2.75f, 3.35f, mz - 0.5f}, {2.75f, 3.62f, mz}, dressed);
  b.Box({-2.95f, 3.62f, mz - 0.62f}, {2.95f, 3.8f, mz}, dressed);
  const float mSlope = 0.27f, mHalf = 2.95f, mApex = 3.8f + mHalf * std::tan(mSlope), mRake = mHalf / std::cos(mSlope);
  for (float side : {-1.0f, 1.0f}) {
    const V3 top{0, mApex, mz};
    const float roll = side < 0 ? mSlope : -mSlope;
    b.s.Turn(b.Box({side < 0 ? -mRake : 0, mApex - 0.85f, mz - 0.2f}, {side < 0 ? 0 : mRake, mApex, mz}, dressed), top,
             0, 0, roll);
    b.s.Turn(b.Box({side < 0 ? -mRake - 0.15f : -0.02f, mApex - 0.02f, mz - 0.6f},
                   {side < 0 ? 0.02f : mRake + 0.15f, mApex + 0.16f, mz}, dressed),
             top, 0, 0, roll);
  }
  b.Box({-1.82f, 0.83f, kPlaque.min.z + 0.02f}, {1.82f, 3.07f, mz - 0.2f}, bronze);  // the plaque's frame
  // The plaque stands without a hard shadow of its own: the sun's would be a dark block beside it.
  s.objects.push_back({Shape::Box, kPlaque.min, kPlaque.max, plaqueMat, false, 32, false});
  for (float side : {-1.0f, 1.0f}) {
    Planter(b, {side * 3.45f, 0, mz - 0.55f}, dressed, leaves[1], side < 0 ? blossom : gorse);
    b.Box({side < 0 ? -7.4f : 4.9f, 0, mz - 0.45f}, {side < 0 ? -4.9f : 7.4f, 0.8f, mz}, hedge);
  }

  // ---- Round the garden: trees on the lawns, hedges and shrubs by the walls, benches by the square, lamps where
  // the walk from the hall meets it, a sundial on the east walk, a well and a jar on the west.
  // Each tree stands in a round bed of earth edged with stone.
  int seed = 0;
  for (V3 t : {V3{-6.4f, 0, -5.4f}, V3{6.6f, 0, -6.0f}, V3{-6.8f, 0, 8.4f}, V3{7.0f, 0, 8.1f}}) {
    ++seed;
    s.Cylinder(t, 1.25f, 0.1f, kerb);
    s.Cylinder(t, 1.1f, 0.11f, earth);
    Tree(b, t + V3{0, 0.11f, 0}, 5.4f + 0.2f * static_cast<float>(seed % 3), seed, bark, leaves);
  }
  for (float x : {-E + 0.6f, E - 0.6f}) {
    b.Box({x - 0.5f, 0, -9.0f}, {x + 0.5f, 0.85f, 1.8f}, hedge);
    const float bed = x < 0 ? x + 0.5f : x - 0.95f;  // flowers along the hedge's foot
    b.Box({bed, 0, -8.6f}, {bed + 0.45f, 0.32f, 1.4f}, x < 0 ? blossom : gorse);
  }
  for (V3 c : {V3{-E + 0.9f, 0, 1.9f}, V3{E - 0.9f, 0, -2.0f}, V3{E - 0.9f, 0, 10.4f}})
    s.Ellipsoid(c + V3{0, 0.55f, 0}, {0.7f, 0.6f, 0.65f}, leaves[static_cast<int>(std::fabs(c.z)) % 3]);
  for (float a : {2.3f, -2.3f})
    Bench(s, kCentre + V3{3.75f * std::sin(a), 0.055f, 3.75f * std::cos(a)}, a + kPi, wood, 1.6f);
  for (float x : {-4.9f, 4.9f}) LampPost(b, {x, 0.03f, F + 2.1f}, iron, lantern);
  Sundial(b, {7.3f, 0.03f, 4.0f}, dressed, bronze);
  Well(b, {-7.6f, 0.03f, 4.0f}, wall, dressed, dark, wood);
  Amphora(s, {-E + 0.5f, 0.03f, 2.5f}, 0.4f, terracotta, 0.8f);
  // A statue in a niche at the end of the east walk.
  b.Box({E - 0.3f, 0, 2.6f}, {E, 3.6f, 5.4f}, dressed);
  b.Box({E - 0.35f, 0.55f, 3.25f}, {E - 0.3f, 2.9f, 4.75f}, dark);
  for (float z : {2.85f, 4.75f}) b.Box({E - 0.55f, 0.45f, z}, {E - 0.3f, 2.9f, z + 0.4f}, dressed);
  b.Box({E - 0.65f, 2.9f, 2.75f}, {E - 0.3f, 3.2f, 5.25f}, dressed);
  b.Box({E - 0.8f, 0, 3.5f}, {E - 0.35f, 0.55f, 4.5f}, weathered);
  Statue(s, {E - 0.57f, 0.55f, 4.0f}, -kPi / 2, dressed, 1.6f);

  s.lights.push_back({{-0.45f, 0.62f, -0.62f}, {2.3f, 2.1f, 1.8f}, 0.01f, true});
  s.ambient = {0.03f, 0.035f, 0.04f};
  s.skyTop = {0.2f, 0.42f, 0.85f};
  s.skyHorizon = {0.78f, 0.86f, 0.95f};
  s.fogColour = {0.7f, 0.78f, 0.88f};
  s.fogDensity = 0.004f;
  s.exposure = 0.7f;
  return y;
}

// ---- The falling water ---------------------------------------------------------------------------------------
// Streams spill over the upper bowl's lip and fall into the basin. They are painted over each view's picture as
// thin translucent sheets, whose glints run down them faster as the water falls, with foam churning where each
// meets the still water: water the tracer could only draw opaque.

constexpr int kStreams = 8;
constexpr uint32_t kFallFrames = 8, kFallRate = 12, kFallColumns = 4;
constexpr float kLip = 0.97f, kLipHeight = kStreamTop + 0.06f, kSpill = 0.45f, kGravity = 9.8f;
const float kFallTime = std::sqrt(2 * (kLipHeight - kWaterLevel) / kGravity);  // seconds from the lip to the basin
constexpr float kSplash = 0.22f;                                               // the foam's radius

// Where stream k's water is `t` seconds after leaving the lip, and its half width there.
V3 FallingAt(int k, float t) {
  const float a = (static_cast<float>(k) + 0.5f) * 2 * kPi / kStreams, r = kLip + kSpill * t;
  return {kCentre.x + r * std::sin(a), kLipHeight - 0.5f * kGravity * t * t, kCentre.z + r * std::cos(a)};
}
float HalfWidthAt(float t) { return 0.034f * (1.0f - 0.4f * t / kFallTime); }

// A point as a full panorama sees it: its column (unwrapped to lie within half a turn of `near`), row and distance.
struct Projected {
  float col, row, dist;
};
Projected Project(const Camera& cam, V3 p, float near) {
  const V3 d = p - cam.eye;
  const float f = static_cast<float>(cam.width) / (2 * kPi), w = static_cast<float>(cam.width);
  float col = static_cast<float>(cam.centreColumn) + (std::atan2(d.x, d.z) - cam.yaw) * f;
  col -= w * std::round((col - near) / w);
  return {col, kHorizonRow - f * d.y / std::sqrt(d.x * d.x + d.z * d.z), Len(d)};
}

uint32_t Argb(float a, uint32_t rgb) {
  return static_cast<uint32_t>(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f) << 24 | (rgb & 0xFFFFFFu);
}

// Stream k as `cam` sees it within `r` (whose picture column x lies at unwrapped column x + shift): every frame's
// pixel for each pixel of `r`, frame by frame.
std::vector<uint32_t> PaintStream(const Yard& yard, const Camera& cam, int k, PictureRect r, float shift,
                                  const std::vector<Projected>& path) {
  const Scene& scene = yard.scene;
  const std::vector<Seen> seen = SeenIn(scene, cam, r);
  const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * kFallFrames, 0);
  const uint32_t body = ShownColour(scene, {0.62f, 0.72f, 0.8f}), glint = ShownColour(scene, {1.9f, 2.0f, 2.1f});
  const uint32_t froth = ShownColour(scene, {1.5f, 1.55f, 1.6f});
  const V3 splashAt = FallingAt(k, kFallTime);
  const float f = static_cast<float>(cam.width) / (2 * kPi);
  const float loop = static_cast<float>(kFallFrames) / static_cast<float>(kFallRate);
  auto mix = [](uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
      const float ca = static_cast<float>((a >> sh) & 0xFF), cb = static_cast<float>((b >> sh) & 0xFF);
      out |= static_cast<uint32_t>(ca + (cb - ca) * t + 0.5f) << sh;
    }
    return out;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      const Seen& sn = seen[at];
      const float pc = static_cast<float>(r.left + x) + 0.5f + shift, pr = static_cast<float>(r.top + y) + 0.5f;
      // The nearest point of the stream's path in the picture, and how far across the stream this pixel lies.
      float best = 1e9f, across = 0, along = 0, dist = 0, half = 1;
      for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Projected &a = path[i], &b = path[i + 1];
        const float ex = b.col - a.col, ey = b.row - a.row, len2 = ex * ex + ey * ey;
        const float t = len2 > 0 ? std::clamp(((pc - a.col) * ex + (pr - a.row) * ey) / len2, 0.0f, 1.0f) : 0.0f;
        const float dx = pc - (a.col + ex * t), dy = pr - (a.row + ey * t), d = std::sqrt(dx * dx + dy * dy);
        const float tt = (static_cast<float>(i) + t) / static_cast<float>(path.size() - 1);
        const float hw = std::max(0.6f, HalfWidthAt(tt * kFallTime) * f / (a.dist + (b.dist - a.dist) * t));
        if (d - hw < best) {
          best = d - hw, half = hw, along = tt, dist = a.dist + (b.dist - a.dist) * t;
          across = (dx * ey - dy * ex) >= 0 ? d : -d;
        }
      }
      const float cover = std::clamp(0.5f - best, 0.0f, 1.0f);
      // Hidden where something stands nearer than the water (the column, the bowl before the far streams).
      const bool hidden = sn.material >= 0 && Len(sn.point - cam.eye) < dist - 0.08f;
      const bool onWater = sn.material == yard.water && sn.normal.y > 0.9f;
      const float fromFoot = std::hypot(sn.point.x - splashAt.x, sn.point.z - splashAt.z);
      for (uint32_t fr = 0; fr < kFallFrames; ++fr) {
        const float phase = static_cast<float>(fr) / kFallFrames;
        uint32_t out = 0;
        if (cover > 0 && !hidden) {
          // Glints carried by the water: a pattern in the time since the water left the lip, moving on by three of
          // its periods in a loop, so that it closes; they spread apart as the water speeds up.
          const float lat = std::clamp(across / half, -1.0f, 1.0f);
          const float turn = 2 * kPi * 3.0f * (along * kFallTime / loop - phase);
          const float n = Fbm(
              {std::cos(turn) * 1.3f + lat * 0.7f, std::sin(turn) * 1.3f, static_cast<float>(k) * 3.1f + lat * 0.9f},
              3);
          const float shine = std::clamp((n - 0.47f) * 3.2f, 0.0f, 1.0f);
          const float profile = std::sqrt(std::max(0.0f, 1 - lat * lat));
          const float thick = 0.55f + 0.45f * along;  // clear as glass at the lip, whiter as it breaks up below
          const float a = cover * std::min(0.95f, (0.2f + 0.3f * profile) * thick + 0.6f * shine);
          out = Argb(a, mix(body, glint, shine));
        } else if (onWater && fromFoot < kSplash) {
          const float turn = 2 * kPi * phase;
          const float n = Fbm({sn.point.x * 14 + std::cos(turn) * 0.9f, sn.point.z * 14 + std::sin(turn) * 0.9f,
                               static_cast<float>(k) * 2.3f},
                              3);
          const float a = std::pow(1 - fromFoot / kSplash, 0.7f) * std::clamp((n - 0.3f) * 2.5f, 0.0f, 1.0f) * 0.85f;
          if (a > 0.01f) out = Argb(a, froth);
        }
        px[fr * static_cast<size_t>(w) * static_cast<size_t>(h) + at] = out;
      }
    }
  return px;
}

// The falling streams of the fountain as a full panorama sees them. Each stream is cut into bands of rows, each
// band an animation just as wide as the water in it: a stream's frames as one rectangle would be mostly empty.
bool AddFallingWater(Builder& b, NodePlan& node, const Yard& yard, const Camera& cam, const std::string& name) {
  if (cam.pinhole || !b.Rendering(name, {0, 0, -1, -1}, 0)) return true;  // the planning pass only counts
  constexpr int kBand = 80;
  const float near = static_cast<float>(ColumnOf(cam, kCentre + V3{0, 1.5f, 0}));
  const float f = static_cast<float>(cam.width) / (2 * kPi);
  bool ok = true;
  int count = 0;
  for (int k = 0; k < kStreams; ++k) {
    constexpr int kSteps = 40;
    std::vector<Projected> path;
    float c0 = 1e9f, c1 = -1e9f, r0 = 1e9f, r1 = -1e9f;
    auto grow = [&](const Projected& p, float by) {
      c0 = std::min(c0, p.col - by), c1 = std::max(c1, p.col + by);
      r0 = std::min(r0, p.row - by), r1 = std::max(r1, p.row + by);
    };
    for (int i = 0; i <= kSteps; ++i) {
      const float t = kFallTime * static_cast<float>(i) / kSteps;
      path.push_back(Project(cam, FallingAt(k, t), near));
      grow(path.back(), HalfWidthAt(t) * f / path.back().dist + 1.5f);
    }
    const V3 foot = FallingAt(k, kFallTime);
    for (int i = 0; i < 12; ++i) {  // the foam round its foot
      const float a = static_cast<float>(i) * kPi / 6;
      grow(Project(cam, foot + V3{kSplash * std::sin(a), 0.02f, kSplash * std::cos(a)}, near), 1.0f);
    }
    const int top = std::max(0, static_cast<int>(std::floor(r0))),
              bottom = std::min(cam.height - 1, static_cast<int>(r1));
    const int left = static_cast<int>(std::floor(c0)), right = static_cast<int>(std::floor(c1));
    if (bottom < top) continue;
    // The columns in the picture: a piece either side of the seam when the stream crosses it.
    for (int wrap = -1; wrap <= 1; ++wrap) {
      const int lo = std::max(left, wrap * cam.width), hi = std::min(right, (wrap + 1) * cam.width - 1);
      if (hi < lo) continue;
      const PictureRect r{lo - wrap * cam.width, top, hi - wrap * cam.width, bottom};
      const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
      const std::vector<uint32_t> px = PaintStream(yard, cam, k, r, static_cast<float>(wrap * cam.width), path);
      auto at = [&](uint32_t fr, int x, int y) {
        return px[fr * static_cast<size_t>(w) * static_cast<size_t>(h) + static_cast<size_t>(y) * w + x];
      };
      for (int band = 0; band < h; band += kBand) {
        const int rows = std::min(kBand, h - band);
        int bl = w, br = -1, bt = rows, bb = -1;  // the band's painted pixels, in any frame
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < w; ++x)
            for (uint32_t fr = 0; fr < kFallFrames; ++fr)
              if (at(fr, x, band + y) != 0) {
                bl = std::min(bl, x), br = std::max(br, x), bt = std::min(bt, y), bb = std::max(bb, y);
                break;
              }
        if (br < bl) continue;
        const int bw = br - bl + 1, bh = bb - bt + 1;
        PixelBuffer frames = Canvas(static_cast<uint32_t>(bw) * kFallColumns,
                                    static_cast<uint32_t>(bh) * ((kFallFrames + kFallColumns - 1) / kFallColumns));
        for (uint32_t fr = 0; fr < kFallFrames; ++fr)
          for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
              frames.Row(
                  fr / kFallColumns * static_cast<uint32_t>(bh) +
                  static_cast<uint32_t>(y))[fr % kFallColumns * static_cast<uint32_t>(bw) + static_cast<uint32_t>(x)] =
                  at(fr, bl + x, band + bt + y);
        const std::string file = name + std::to_string(++count) + ".dds";
        node.animations.push_back(
            {file, r.left + bl, r.top + band + bt, bw, bh, kFallFrames, kFallColumns, kFallRate, 1, 0, 0});
        ok &= WriteDds(b.Dir() + "/" + file, frames);
      }
    }
  }
  return ok;
}

}  // namespace

bool Sanctum(Builder& b) {
  const PixelBuffer words = PlaqueWords();
  const Yard yard = CourtyardScene(words);
  const Scene& scene = yard.scene;
  LocationPlan loc{"Sanctum.X", "courtyard.wav", {}};
  bool ok = true;
  // The way to the plaque goes round the fountain, by its east side: the walks from the gate to beside the
  // fountain and from there to before the plaque pass clear of its basin.
  const V3 gateAt{0, 1.6f, -7.2f}, besideAt{2.8f, 1.6f, 2.2f}, plaqueAt{1.4f, 1.6f, 7.2f};
  auto towards = [](V3 from, V3 to) { return std::atan2(to.x - from.x, to.z - from.z); };
  const Camera gate = Around(gateAt, 512), plaque = Around(plaqueAt, 512), fountain = Around(besideAt, 512);
  const V3 fountainCentre{0, 1.6f, 4.0f}, plaqueCentre{0, 1.6f, 11.3f};
  // Beside the fountain the player faces between it and the plaque, both in view.
  const float besideView = 0.5f * (towards(besideAt, fountainCentre) + towards(besideAt, plaqueCentre));
  // What moves in every view of the courtyard: the fountain's water, the torches by the hall's door, the clouds.
  auto moving = [&](NodePlan& n, const Camera& cam, int node) {
    const std::string id = std::to_string(node);
    ok &= AddRipples(b, n, scene, cam, kWater, yard.water, kSpout, "ripples_" + id);
    ok &= AddFallingWater(b, n, yard, cam, "falls_" + id + "_");
    for (int k = 0; k < 2; ++k)
      ok &= AddRenderedFlames(b, n, scene, cam, yard.torches[k], "torch_" + id + "_" + std::to_string(k + 1) + ".dds");
    ok &= AddDriftingClouds(b, n, scene, cam, node, "clouds_" + id + "_");
  };
  {
    NodePlan n{"sanctum_1.jpg", 1, NodeType::Panorama, {}, {}};
    AddHotspots(n, gate, kFountain, Go(6, Facing(fountain, besideView)));
    // Back through the gate into the hall: the hall of three fires, or after beginning again the cold one.
    HotspotPlan hall = Fade(HallFile(3).c_str(), 6, Facing(HallMiddleCamera(), kPi), "creak.wav");
    hall.failFile = HallFile(0);
    hall.rules.push_back(IfFlag(velmora::story::kFireLit[2], 1));
    hall.cursor = kBackwards;
    AddHotspots(n, gate, kGate, hall);
    moving(n, gate, 1);
    ok &= b.Picture(n.panorama, scene, gate);
    loc.nodes.push_back(n);
  }
  {  // 6: beside the fountain, the plaque ahead across the grass
    NodePlan n{"sanctum_6.jpg", 6, NodeType::Panorama, {}, {}};
    AddHotspots(n, fountain, kPlaque, Go(2, Facing(plaque, towards(plaqueAt, plaqueCentre))));
    AddBackArea(n, fountain, towards(besideAt, gateAt), 25, Go(1, Facing(gate, kPi)));
    moving(n, fountain, 6);
    ok &= b.Picture(n.panorama, scene, fountain);
    loc.nodes.push_back(n);
  }
  {
    NodePlan n{"sanctum_2.jpg", 2, NodeType::Panorama, {}, {}};
    AddHotspots(n, plaque, kPlaque, Go(3, 512, ""));
    AddBackArea(n, plaque, towards(plaqueAt, besideAt), 25, Go(6, Facing(fountain, towards(plaqueAt, besideAt))));
    moving(n, plaque, 2);
    ok &= b.Picture(n.panorama, scene, plaque);
    loc.nodes.push_back(n);
  }
  {
    // Far enough back that the whole plaque, with its frame and a little of the monument, fills the close-up.
    Camera cam{{0, 1.95f, 6.9f}, 0, 2048, 512, true, 60.0f, 0.0f};
    NodePlan n{"sanctum_3_plaque.jpg", 3, NodeType::Fixed, {}, {}};
    AddBottomBand(n, Go(2, 512, ""));
    HotspotPlan read = Go(4, 512, "");  // the plaque itself: the ending
    read.left = 60, read.top = 120, read.right = 964, read.bottom = 640;
    n.hotspots.push_back(read);
    ok &= b.Picture(n.panorama, scene, cam);
    loc.nodes.push_back(n);
  }
  {  // 4: the ending, with the credits; begin again sets the story's flags back while still in this file
    NodePlan n{"sanctum_4_ending.jpg", 4, NodeType::Fixed, {}, {}};
    HotspotPlan again = Go(5, 512, "");
    again.left = kBeginAgainButton.left, again.top = kBeginAgainButton.top;
    again.right = kBeginAgainButton.right, again.bottom = kBeginAgainButton.bottom;
    for (uint32_t flag = velmora::story::kFirstFlag; flag <= velmora::story::kLastFlag; ++flag)
      again.rules.push_back(SetFlag(flag, velmora::story::StartValue(flag)));
    n.hotspots.push_back(again);
    AddBottomBand(n, Go(3, 512, ""));
    ok &= b.Board(n.panorama, EndingBoard);
    loc.nodes.push_back(n);
  }
  {  // 5: a new morning; the click leads back to where the story starts
    NodePlan n{"sanctum_5_again.jpg", 5, NodeType::Fixed, {}, {}};
    HotspotPlan wake = Fade("AncientRoom.X", 7, 512, "footsteps.wav");
    wake.left = 0, wake.top = 70, wake.right = 1023, wake.bottom = kBackBandTop - 1;
    n.hotspots.push_back(wake);
    AddBottomBand(n, Go(4, 512, ""));
    ok &= b.Board(n.panorama, NewMorningBoard);
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

}  // namespace world
