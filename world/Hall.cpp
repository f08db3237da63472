#include <algorithm>
#include <cmath>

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

// ---- The pillared hall of the three fires ----------------------------------------------------------------
// A nave of two rows of columns under a beamed ceiling, 16 m across and 24 m long: the passage from the chamber at
// the south end (z 0), the great door at the north end (z 24), the three braziers before it. The sun comes in
// through the west windows.

constexpr float kWidth = 8.0f, kLength = 24.0f, kHeight = 8.0f;
constexpr float kPassage = 5.2f;  // how far the passage runs back from the way in before it turns out of sight
const V3 kBrazier[3] = {{-3.0f, 0, 19.0f}, {0, 0, 20.0f}, {3.0f, 0, 19.0f}};
constexpr Box3 kSealDoor{{-2.3f, 0, 23.4f}, {2.3f, 5.2f, 24.0f}};
// The boards hang on the side walls where both standpoints see them between the columns: the counters and the
// numbers in the bay behind the second pair of columns (seen from the entrance in front of it, from the middle behind
// it), the memory squares in the fourth bay on the east, seen from the middle.
constexpr Box3 kCounterPanel{{-7.82f, 0.95f, 7.35f}, {-7.72f, 2.85f, 9.65f}};
constexpr Box3 kNumberPanel{{7.72f, 0.95f, 7.35f}, {7.82f, 2.85f, 9.65f}};
constexpr Box3 kMemoryPanel{{7.72f, 0.95f, 13.85f}, {7.82f, 2.85f, 15.95f}};
constexpr float kColumnX = 5.0f;
constexpr float kColumnZ[5] = {4.0f, 8.0f, 12.0f, 16.0f, 20.0f};
constexpr float kWindowZ[4] = {6.0f, 10.0f, 14.0f, 18.0f};
constexpr float kWindowBottom = 4.15f, kWindowTop = 6.6f, kWindowHalf = 0.7f;
constexpr float kCoalTop = 1.16f;  // where a brazier's flames stand on its coals
// A fire just kindled grows from this (embers licking the coals) to its full size.
constexpr float kEmbers = 0.25f;

// Round a brazier's flames: where their moving frames are looked for (a little larger than the tongues, which it
// finds).
Box3 FlameBox(int k) {
  const V3 c = kBrazier[k];
  return {{c.x - 0.5f, 1.02f, c.z - 0.45f}, {c.x + 0.5f, 2.05f, c.z + 0.45f}};
}

Box3 BrazierBox(int k) {
  const V3 c = kBrazier[k];
  return {{c.x - 0.56f, 0, c.z - 0.56f}, {c.x + 0.56f, 1.25f, c.z + 0.56f}};
}

// The two torches flanking the great door, and where their flames burn.
const V3 kTorch[2] = {{-3.5f, 3.1f, kLength}, {3.5f, 3.1f, kLength}};

struct HallDecals {
  PixelBuffer counters, runes, grid, seals, motto, emblem;
};

// How the hall looks: which fires burn, how far each has grown (a fire being kindled is smaller), and which cold
// braziers show a first small flame on their coals.
struct HallLook {
  int lit = 0;
  float grown[3] = {1, 1, 1};
  float sunk[3] = {0, 0, 0};  // how far a growing fire's flames reach down into the coals: their tongues climb
  int smoulder = 0;
  int close = 0;  // the braziers seen up close
};

Material Panel(const PixelBuffer& decal, Box3 box, V3 normal) {
  Material m = Mat(Pattern::Wood, 0x4A2E1A, 0.6f);
  m.decal = &decal;
  const float face = normal.x > 0 ? box.max.x : box.min.x;
  m.decalMin = {face, box.min.y + 0.12f, box.min.z + 0.12f};
  m.decalMax = {face, box.max.y - 0.12f, box.max.z - 0.12f};
  m.decalNormal = normal;
  m.decalInk = {0.9f, 0.78f, 0.5f};
  return m;
}

struct HallMaterials {
  int bronze, iron, coal, ash, ember, dullEmber, flame, wood;
};

// A brazier as one view shows it: burning (its flames `grown` of their full size, reaching `sunk` down into the
// coals), or cold with a first small flame on its coals, and in a close-up with its coals lump by lump.
struct BrazierLook {
  bool burning = false, smoulder = false, close = false;
  float grown = 1, sunk = 0;
};

// A brazier: a bronze bowl on three splayed legs with paw feet, heaped with coals; burning, its fire (tongues of
// flame) stands on glowing embers and lights the hall round it.
void AddBrazier(Scene& s, V3 c, int id, const HallMaterials& m, const BrazierLook& look) {
  for (int k = 0; k < 3; ++k) {
    // One leg at the back, two in front, each leaning in from its foot to the collar under the bowl.
    const float a = static_cast<float>(k) * 2 * kPi / 3;
    const V3 foot = c + V3{0.4f * std::sin(a), 0, 0.4f * std::cos(a)};
    s.Turn(s.Cylinder(foot, 0.028f, 0.84f, m.bronze, id), foot, a, 0.3f);
    s.Ellipsoid(foot + V3{0, 0.035f, 0}, {0.06f, 0.04f, 0.06f}, m.bronze, id);
  }
  s.Cone(c + V3{0, 0.7f, 0}, 0.12f, 0.12f, 0.19f, m.bronze, id);       // the collar the legs meet
  s.Ellipsoid(c + V3{0, 1.0f, 0}, {0.5f, 0.21f, 0.5f}, m.bronze, id);  // the bowl
  s.Cylinder(c + V3{0, 0.985f, 0}, 0.54f, 0.045f, m.bronze, id);       // its lip
  s.Ellipsoid(c + V3{0, 1.04f, 0}, {0.47f, 0.19f, 0.47f}, look.burning ? m.coal : m.ash, id);  // the heaped coals
  if (look.close) {
    // Up close the heap is lumps of charcoal, the middle ones glowing where the fire burns.
    constexpr int kLumps = 22;
    for (int i = 0; i < kLumps; ++i) {
      const float f = (static_cast<float>(i) + 0.5f) / kLumps;
      const float r = 0.42f * std::sqrt(f), a = 2.39996f * static_cast<float>(i);
      const float h = 0.5f + 0.5f * std::sin(static_cast<float>(i) * 12.9898f);
      const float top = 1.04f + 0.19f * std::sqrt(std::max(0.0f, 1.0f - r * r / (0.47f * 0.47f)));
      const bool glows = look.burning && i % 3 != 2 && r < 0.32f;
      const int mat = glows ? (i % 3 ? m.ember : m.dullEmber) : look.burning ? m.coal : m.ash;
      s.Ellipsoid(c + V3{r * std::cos(a), top - 0.025f, r * std::sin(a)},
                  {0.05f + 0.025f * h, 0.05f + 0.015f * (1 - h), 0.045f + 0.03f * (1 - h)}, mat, id);
    }
  }
  // A small flame is as bright as a big one: only thinner.
  const float strength = 3.2f / std::sqrt(std::max(0.1f, look.burning ? look.grown : 0.5f));
  const int fire = strength > 3.21f && (look.burning || look.smoulder) ? FlameMaterial(s, strength) : m.flame;
  auto flame = [&](V3 base, float r, float h, float lean) {
    const V3 foot = c + base - V3{0, look.sunk, 0};
    const int i = s.Cone(foot, r, h + look.sunk, 0.015f, fire, id);
    s.objects[static_cast<size_t>(i)].castsShadow = false;
    if (lean != 0) s.Turn(i, foot, 0, 0, lean);
  };
  if (look.burning) {
    if (!look.close) s.Ellipsoid(c + V3{0.02f, 1.19f, -0.03f}, {0.3f, 0.06f, 0.26f}, m.ember, id);
    const float g = look.grown, w = 0.45f + 0.55f * g;
    flame({0, kCoalTop, 0}, 0.27f * w, 0.78f * g, 0);
    flame({-0.18f, kCoalTop - 0.02f, 0.05f}, 0.15f * w, 0.5f * g, 0.24f);
    flame({0.17f, kCoalTop - 0.02f, 0.08f}, 0.14f * w, 0.44f * g, -0.26f);
    s.lights.push_back({c + V3{0, 1.62f, -0.06f}, {1.7f, 0.82f, 0.26f}, 0.16f, false, 0.3f});  // a warm pool
  } else if (look.smoulder) {
    // The puzzle that lets it burn is solved: the coals have caught, a first small flame waits to be fed.
    flame({0.04f, kCoalTop + 0.01f, -0.05f}, 0.12f, 0.17f, 0);
    flame({-0.13f, kCoalTop - 0.01f, 0.07f}, 0.08f, 0.11f, 0.2f);
  }
}

// A wooden reading desk on a turned post, an open book on its sloping top.
void AddLectern(Scene& s, V3 foot, float yaw, int wood, int pages) {
  const float c = std::cos(yaw), sn = std::sin(yaw);
  s.Cone(foot, 0.3f, 0.1f, 0.22f, wood);
  s.Cylinder(foot + V3{0, 0.1f, 0}, 0.07f, 0.95f, wood);
  const V3 top = foot + V3{0, 1.1f, 0};
  s.Turn(s.Box(top - V3{0.32f, 0.03f, 0.24f}, top + V3{0.32f, 0.03f, 0.24f}, wood), top, yaw, -0.42f);
  const V3 book = top + V3{sn * 0.01f, 0.045f, c * 0.01f};
  s.Turn(s.Box(book - V3{0.27f, 0.015f, 0.19f}, book + V3{0.27f, 0.015f, 0.19f}, pages), book, yaw, -0.42f);
}

// An iron candle stand whose candle waits unlit: the hall keeps its fire for the braziers.
void AddCandleStand(Scene& s, V3 foot, int iron, int wax) {
  s.Cone(foot, 0.18f, 0.1f, 0.03f, iron);
  s.Cylinder(foot + V3{0, 0.1f, 0}, 0.02f, 1.2f, iron);
  s.Cone(foot + V3{0, 1.28f, 0}, 0.03f, 0.04f, 0.11f, iron);
  s.Cylinder(foot + V3{0, 1.32f, 0}, 0.04f, 0.24f, wax);
}

// A banner: a cloth with the hall's emblem hanging from an iron rod, on the wall whose face `rod` lies on and
// which faces the way `out` points (along x or z).
void AddBanner(Scene& s, V3 rod, V3 out, float h, int cloth, int iron, const PixelBuffer& emblem) {
  constexpr float w = 0.65f;
  const bool acrossX = std::fabs(out.z) > 0.5f;
  const V3 across = acrossX ? V3{1, 0, 0} : V3{0, 0, 1};
  const V3 from = rod + out * 0.06f - across * (w + 0.12f);
  s.Turn(s.Cylinder(from, 0.03f, 2 * w + 0.24f, iron), from, 0, acrossX ? 0 : -kPi / 2, acrossX ? -kPi / 2 : 0);
  auto corner = [&](float a, float y, float o) { return rod + across * a + V3{0, y - rod.y, 0} + out * o; };
  auto box = [](V3 a, V3 b) {
    return Box3{{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
  };
  Material m = s.materials[static_cast<size_t>(cloth)];
  const Box3 picture = box(corner(-w + 0.12f, rod.y - h * 0.72f, 0.05f), corner(w - 0.12f, rod.y - 0.3f, 0.05f));
  m.decal = &emblem;
  m.decalMin = picture.min, m.decalMax = picture.max, m.decalNormal = out;
  m.decalInk = {0.86f, 0.66f, 0.26f};
  const Box3 hanging = box(corner(-w, rod.y - h, 0.02f), corner(w, rod.y - 0.02f, 0.05f));
  s.Box(hanging.min, hanging.max, s.AddMaterial(m));
}

// A statue in an arched niche of the south wall, either side of the way in.
void AddNiche(Scene& s, float x, int frame, int recess, int stone) {
  constexpr float kHalf = 0.62f, kSpring = 3.0f, kRim = 0.24f;
  auto disc = [&](float r, float depth, int mat) {
    const V3 c{x, kSpring, 0.01f};
    s.Turn(s.Cylinder(c, r, depth, mat), c, 0, -kPi / 2);
  };
  s.Box({x - kHalf - kRim, 0.45f, 0.01f}, {x + kHalf + kRim, kSpring, 0.22f}, frame);
  disc(kHalf + kRim, 0.21f, frame);
  s.Box({x - kHalf, 0.62f, 0.01f}, {x + kHalf, kSpring, 0.23f}, recess);
  disc(kHalf, 0.22f, recess);
  s.Box({x - kHalf - 0.1f, 0.45f, 0.01f}, {x + kHalf + 0.1f, 0.62f, 0.55f}, frame);  // the sill it stands on
  Statue(s, {x, 0.62f, 0.34f}, 0, stone, 1.75f);
}

void SceneMaterials(Scene& s, HallMaterials& m) {
  m.bronze = s.AddMaterial(Mat(Pattern::Bronze, 0x9A6A2A, 0.4f, 0.8f));
  m.iron = s.AddMaterial(Mat(Pattern::Metal, 0x34302C, 0.5f, 0.4f));
  Material coal = Mat(Pattern::Stone, 0x2A2220, 0.12f);
  coal.bump = 1.0f;
  m.coal = s.AddMaterial(coal);
  Material ash = Mat(Pattern::Stone, 0x4A4642, 0.12f);
  ash.bump = 1.0f;
  m.ash = s.AddMaterial(ash);
  // Glowing coals: lit by their fire above, with a dull glow of their own.
  Material ember = Mat(Pattern::Stone, 0xC05818, 0.04f);
  ember.emission = {0.17f, 0.035f, 0.004f};
  m.ember = s.AddMaterial(ember);
  ember.colour = ember.colour * 0.55f, ember.emission = ember.emission * 0.35f;
  m.dullEmber = s.AddMaterial(ember);
  m.flame = FlameMaterial(s, 3.2f);
  m.wood = s.AddMaterial(Mat(Pattern::Wood, 0x6A4528, 0.5f, 0.1f));
}

Scene HallScene(const HallDecals& d, const HallLook& look) {
  Scene s;
  HallMaterials m;
  SceneMaterials(s, m);
  const int floor = s.AddMaterial(Mat(Pattern::Tiles, 0xA4957C, 1.0f));
  Material border = Mat(Pattern::Marble, 0x6A3A2C, 0.8f, 0.3f);
  border.colour2 = {0.85f, 0.75f, 0.62f};
  const int borderMat = s.AddMaterial(border);
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xA8957A, 1.0f));
  const int shaft = s.AddMaterial(Mat(Pattern::Stone, 0xC4B496, 0.9f));
  const int carved = s.AddMaterial(Mat(Pattern::Stone, 0x9E8E74, 0.5f));
  const int dark = s.AddMaterial(Mat(Pattern::Stone, 0x5E564C, 0.8f));
  const int beam = s.AddMaterial(Mat(Pattern::Wood, 0x5A3B24, 0.9f));
  const int boards = s.AddMaterial(Mat(Pattern::Wood, 0x3E2A1A, 0.7f));
  Material glass = Glow({1.5f, 1.6f, 1.75f});
  glass.pattern = Pattern::Window;
  glass.decalMin = {0, kWindowBottom, 0}, glass.decalMax = {0, kWindowTop, 0};  // the windows' height
  const int window = s.AddMaterial(glass);
  // Cloth lying flat takes its second colour all over (its bands run across hanging cloth); no folds.
  Material rugField = Mat(Pattern::Cloth, 0x6E1C16, 0.55f);
  rugField.colour2 = {0.42f, 0.1f, 0.07f}, rugField.bump = 0;
  const int rugMat = s.AddMaterial(rugField);
  Material rugEdge = rugField;
  rugEdge.colour2 = {0.5f, 0.36f, 0.14f};
  const int rugEdgeMat = s.AddMaterial(rugEdge);
  Material banner = Mat(Pattern::Cloth, 0x5A1A16, 0.6f);
  banner.colour2 = {0.55f, 0.4f, 0.16f};
  const int bannerMat = s.AddMaterial(banner);
  const int niche = s.AddMaterial(Mat(Pattern::Stone, 0x3C352E, 0.6f));
  const int statue = s.AddMaterial(Mat(Pattern::Marble, 0xD2CCC0, 0.7f, 0.2f));
  const int urn = s.AddMaterial(Mat(Pattern::Ceramic, 0x6A3A22, 0.5f, 0.3f));
  const int pages = s.AddMaterial(Mat(Pattern::Plaster, 0xD8CDB0, 0.3f));
  const int wax = s.AddMaterial(Mat(Pattern::Plaster, 0xE0D6BE, 0.2f));
  Material door = Mat(Pattern::Wood, 0x3A281A, 0.8f, 0.1f);
  door.decal = &d.seals;
  // The door's words stand high on it, above what the braziers' close-ups see of it.
  door.decalMin = {-1.7f, 2.6f, 23.5f}, door.decalMax = {1.7f, 3.8f, 23.5f}, door.decalNormal = {0, 0, -1};
  door.decalInk = {0.95f, 0.8f, 0.45f};
  const int doorMat = s.AddMaterial(door);
  Material motto = Mat(Pattern::Stone, 0x34302A, 0.5f);
  motto.decal = &d.motto;
  motto.decalMin = {-4.2f, 5.55f, 23.8f}, motto.decalMax = {4.2f, 6.7f, 23.8f}, motto.decalNormal = {0, 0, -1};
  motto.decalInk = {1.0f, 0.8f, 0.38f};
  const int mottoMat = s.AddMaterial(motto);
  const int counterMat = s.AddMaterial(Panel(d.counters, kCounterPanel, {1, 0, 0}));
  const int numberMat = s.AddMaterial(Panel(d.runes, kNumberPanel, {-1, 0, 0}));
  const int memoryMat = s.AddMaterial(Panel(d.grid, kMemoryPanel, {-1, 0, 0}));

  // The room, its tiled floor inside a border of red marble and a runner down the nave.
  s.Box({-kWidth, 0, -kPassage - 0.5f}, {kWidth, kHeight, kLength}, wall, 0, true);
  s.Plane(0.002f, floor);
  s.Box({-kWidth, 0, 0}, {-kWidth + 0.6f, 0.006f, kLength}, borderMat);
  s.Box({kWidth - 0.6f, 0, 0}, {kWidth, 0.006f, kLength}, borderMat);
  s.Box({-kWidth + 0.6f, 0, 0}, {kWidth - 0.6f, 0.006f, 0.6f}, borderMat);
  s.Box({-kWidth + 0.6f, 0, kLength - 0.6f}, {kWidth - 0.6f, 0.006f, kLength}, borderMat);
  Rug(s, {0, 0, 9.6f}, 0, rugMat, rugEdgeMat, 1.8f, 15.4f);

  // A plinth round the walls and a string course under the windows.
  s.Box({-kWidth, 0, 0}, {-kWidth + 0.1f, 0.45f, kLength}, dark);
  s.Box({kWidth - 0.1f, 0, 0}, {kWidth, 0.45f, kLength}, dark);
  for (float side : {-1.0f, 1.0f})
    s.Box({std::min(side * kWidth, side * 1.72f), 0, 0}, {std::max(side * kWidth, side * 1.72f), 0.45f, 0.1f}, dark);
  s.Box({-kWidth, 0, kLength - 0.1f}, {kWidth, 0.45f, kLength}, dark);
  s.Box({-kWidth, kWindowBottom - 0.2f, 0}, {-kWidth + 0.2f, kWindowBottom, kLength}, carved);
  s.Box({kWidth - 0.2f, kWindowBottom - 0.2f, 0}, {kWidth, kWindowBottom, kLength}, carved);
  for (float side : {-1.0f, 1.0f})
    s.Box({std::min(side * kWidth, side * 2.3f), kWindowBottom - 0.2f, 0},
          {std::max(side * kWidth, side * 2.3f), kWindowBottom, 0.2f}, carved);

  // The ceiling: boards on cross beams, which rest on a beam along each row of columns.
  s.Box({-kWidth, kHeight - 0.14f, 0}, {kWidth, kHeight - 0.01f, kLength}, boards);
  for (float z = 1.2f; z < kLength; z += 2.4f)
    s.Box({-kWidth, kHeight - 0.55f, z - 0.16f}, {kWidth, kHeight - 0.14f, z + 0.16f}, beam);
  for (float x : {-kColumnX, kColumnX}) s.Box({x - 0.24f, 7.05f, 0}, {x + 0.24f, kHeight - 0.55f, kLength}, beam);

  // The columns: a moulded base, the shaft, a flared capital under its abacus.
  for (float x : {-kColumnX, kColumnX})
    for (float z : kColumnZ) {
      s.Cone({x, 0, z}, 0.64f, 0.34f, 0.45f, carved);
      s.Cylinder({x, 0.34f, z}, 0.42f, 6.42f, shaft);
      s.Cone({x, 6.76f, z}, 0.42f, 0.2f, 0.6f, carved);
      s.Box({x - 0.62f, 6.96f, z - 0.62f}, {x + 0.62f, 7.05f, z + 0.62f}, carved);
    }

  // Tall windows in deep reveals: the west ones let the sun in, the east ones the sky (one bay stays blind, where
  // the memory board hangs below).
  for (float side : {-1.0f, 1.0f})
    for (float z : kWindowZ) {
      if (side > 0 && z == 14.0f) continue;
      const float face = side * kWidth, in = side * (kWidth - 0.4f);
      auto box = [&](V3 a, V3 b, int mat) {
        s.Box({std::min(a.x, b.x), a.y, a.z}, {std::max(a.x, b.x), b.y, b.z}, mat);
      };
      s.objects.push_back({Shape::Box,
                           {std::min(face, side * (kWidth - 0.09f)), kWindowBottom, z - kWindowHalf},
                           {std::max(face, side * (kWidth - 0.09f)), kWindowTop, z + kWindowHalf},
                           window,
                           false,
                           0,
                           false});
      box({face, kWindowBottom, z - kWindowHalf - 0.26f}, {in, kWindowTop + 0.3f, z - kWindowHalf}, carved);
      box({face, kWindowBottom, z + kWindowHalf}, {in, kWindowTop + 0.3f, z + kWindowHalf + 0.26f}, carved);
      box({face, kWindowTop, z - kWindowHalf}, {in, kWindowTop + 0.3f, z + kWindowHalf}, carved);
    }
  // Behind the west wall, unseen: its masonry as the sun sees it, so that sunlight falls only through the windows.
  {
    const float x0 = -kWidth - 0.5f, x1 = -kWidth - 0.02f;
    s.Box({x0, 0, -0.5f}, {x1, kWindowBottom, kLength + 0.5f}, wall);
    s.Box({x0, kWindowTop, -0.5f}, {x1, kHeight + 0.5f, kLength + 0.5f}, wall);
    float from = -0.5f;
    for (float z : kWindowZ) {
      s.Box({x0, kWindowBottom, from}, {x1, kWindowTop, z - kWindowHalf}, wall);
      from = z + kWindowHalf;
    }
    s.Box({x0, kWindowBottom, from}, {x1, kWindowTop, kLength + 0.5f}, wall);
  }

  // The way into the passage: a round-headed opening in the south wall, its arch of voussoirs in two stones by
  // turns, and the passage beyond running back to the lamp that lights it.
  {
    constexpr float kHalf = 1.3f, kSpring = 3.2f, kCrown = kSpring + kHalf;
    s.Box({-kWidth, 0, -0.5f}, {-kHalf, kHeight, 0}, wall, 7);
    s.Box({kHalf, 0, -0.5f}, {kWidth, kHeight, 0}, wall, 7);
    s.Box({-kHalf, kCrown, -0.5f}, {kHalf, kHeight, 0}, wall, 7);
    constexpr int kStones = 9;
    for (int i = 0; i < kStones; ++i) {
      const float angle = (static_cast<float>(i) + 0.5f) * kPi / kStones, half = 0.41f;
      const V3 pivot{0, kSpring, 0.15f};
      const int stone = s.Box({-half, kSpring + kHalf, 0.01f}, {half, kSpring + 2.2f, i == kStones / 2 ? 0.36f : 0.3f},
                              i % 2 ? carved : dark, 7);
      s.Turn(stone, pivot, 0, 0, angle - kPi / 2);
    }
    for (float side : {-1.0f, 1.0f})
      s.Box({std::min(side * kHalf, side * 1.8f), 0, 0.01f}, {std::max(side * kHalf, side * 1.8f), kSpring, 0.28f},
            dark, 7);
    Material lamplit = Mat(Pattern::Blocks, 0x4A3E30, 0.8f);
    lamplit.emission = {0.05f, 0.035f, 0.02f};
    const int sides = s.AddMaterial(lamplit);
    lamplit.emission = {0.03f, 0.02f, 0.01f};
    const int far = s.AddMaterial(lamplit);
    for (float side : {-1.0f, 1.0f})
      s.Box({std::min(side * kHalf, side * (kHalf + 0.3f)), 0, -kPassage},
            {std::max(side * kHalf, side * (kHalf + 0.3f)), kCrown, -0.5f}, sides, 7);
    s.Box({-kHalf - 0.3f, kCrown - 0.3f, -kPassage}, {kHalf + 0.3f, kCrown, -0.5f}, sides, 7);
    s.Box({-kHalf - 0.3f, 0, -kPassage - 0.3f}, {kHalf + 0.3f, kCrown, -kPassage}, far, 7);
    s.Ellipsoid({0, 2.5f, -kPassage}, {0.1f, 0.16f, 0.07f}, s.AddMaterial(Glow({3.0f, 1.9f, 0.8f})), 7);
    s.lights.push_back({{0, 2.5f, -kPassage + 0.3f}, {1.1f, 0.7f, 0.32f}, 0.08f, false, 0.6f});  // the passage's lamp
  }
  for (float x : {-4.7f, 4.7f}) AddNiche(s, x, carved, niche, statue);

  // The great door and its three seals, under the hall's motto carved into a tablet, torches either side.
  s.Box({-2.45f, 0, 23.55f}, {-1.8f, 5.25f, kLength}, dark, 8);
  s.Box({1.8f, 0, 23.55f}, {2.45f, 5.25f, kLength}, dark, 8);
  s.Box({-2.45f, 4.65f, 23.55f}, {2.45f, 5.25f, kLength}, dark, 8);
  s.Box({-1.8f, 0, 23.5f}, {1.8f, 4.65f, 23.7f}, doorMat, 8);
  for (float y : {0.85f, 4.3f}) s.Box({-1.8f, y, 23.46f}, {1.8f, y + 0.15f, 23.5f}, m.iron, 8);
  // A seal glows once its fire burns, so the door shows from across the hall how far the player has come.
  const int seal = s.AddMaterial(Glow({2.6f, 1.5f, 0.45f}));
  for (int k = 0; k < 3; ++k) s.Sphere({-1.0f + k, 4.18f, 23.5f}, 0.22f, (look.lit >> k) & 1 ? seal : m.bronze, 8);
  s.Box({-4.3f, 5.45f, 23.82f}, {4.3f, 6.8f, kLength}, mottoMat);
  s.Box({-4.45f, 6.8f, 23.72f}, {4.45f, 6.98f, kLength}, carved);
  s.Box({-4.45f, 5.3f, 23.72f}, {4.45f, 5.45f, kLength}, carved);
  for (const V3& t : kTorch) {
    WallTorch(s, t, kPi, m.iron, m.wood, m.flame, 0.8f);
    s.lights.back().falloff = 0.3f;
  }
  for (float x : {-6.3f, 6.3f}) {
    AddBanner(s, {x, 6.3f, kLength}, {0, 0, -1}, 3.0f, bannerMat, m.iron, d.emblem);
    Urn(s, {x, 0, 23.35f}, kPi, carved, urn, 0.85f);
  }

  // Banners in the end bays of the long walls too, above the string course.
  for (float side : {-1.0f, 1.0f})
    for (float z : {2.0f, 22.0f})
      AddBanner(s, {side * kWidth, 7.3f, z}, {-side, 0, 0}, 2.95f, bannerMat, m.iron, d.emblem);

  // The three braziers.
  for (int k = 0; k < 3; ++k)
    AddBrazier(s, kBrazier[k], 10 + k, m,
               {((look.lit >> k) & 1) != 0, ((look.smoulder >> k) & 1) != 0, ((look.close >> k) & 1) != 0,
                look.grown[k], look.sunk[k]});

  // The boards in their stone surrounds, each on a ledge.
  const struct {
    Box3 box;
    int mat, id;
  } panels[3] = {{kCounterPanel, counterMat, 20}, {kNumberPanel, numberMat, 21}, {kMemoryPanel, memoryMat, 22}};
  for (const auto& p : panels) {
    const float wallX = p.box.min.x < 0 ? -kWidth : kWidth, side = wallX < 0 ? 1.0f : -1.0f;
    auto box = [&](float out0, float out1, float y0, float y1, float grow, int mat) {
      const float a = wallX + side * out0, b = wallX + side * out1;
      s.Box({std::min(a, b), y0, p.box.min.z - grow}, {std::max(a, b), y1, p.box.max.z + grow}, mat, p.id);
    };
    box(0, 0.2f, p.box.min.y - 0.16f, p.box.max.y + 0.16f, 0.17f, carved);
    box(0, 0.34f, p.box.min.y - 0.26f, p.box.min.y - 0.12f, 0.27f, carved);
    s.Box(p.box.min, p.box.max, p.mat, p.id);
  }

  // Furniture along the walls.
  Bench(s, {-7.5f, 0, 13.9f}, kPi / 2, m.wood, 1.9f);
  Bench(s, {7.5f, 0, 11.7f}, -kPi / 2, m.wood, 1.7f);
  AddLectern(s, {-6.7f, 0, 18.6f}, kPi / 2, m.wood, pages);
  for (float z : {17.8f, 19.4f}) AddCandleStand(s, {-7.3f, 0, z}, m.iron, wax);
  Chest(s, {7.35f, 0, 20.4f}, -kPi / 2, m.wood, m.iron, 1.0f, 0.55f, 0.48f);
  Amphora(s, {7.3f, 0, 21.5f}, 0.4f, urn, 0.8f);

  s.lights.push_back({{-0.75f, 0.6f, 0.12f}, {2.3f, 2.1f, 1.8f}, 0.012f, true});  // sun through the west windows
  s.lights.push_back({{0, 7.0f, 12.0f}, {0.45f, 0.44f, 0.42f}, 2.0f, false});     // the sky through them all
  s.ambient = {0.02f, 0.02f, 0.022f};
  s.exposure = 1.0f;
  return s;
}

HallDecals MakeHallDecals() {
  HallDecals d;
  d.counters = Canvas(320, 320);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      if ((i + j) % 2) FillRect(d.counters, 16 + 36 * j, 16 + 36 * i, 52 + 36 * j, 52 + 36 * i, Rgba{1, 1, 1, 1});
  d.runes = TextBlock(320, 320, {"1 2 3 4 5", "? ? ? ?"}, 44, velmora::kSerifBoldFont);
  d.grid = Canvas(320, 320);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      FillRect(d.grid, 24 + 72 * j, 24 + 72 * i, 80 + 72 * j, 80 + 72 * i, Rgba{1, 1, 1, 0.85f});
  d.seals = TextBlock(900, 310, {"COUNTERS   NUMBERS   MEMORY", "kindle the three fires", "each in its turn"}, 44,
                      velmora::kSerifBoldFont);
  // Large enough to read from the way in, across the whole hall.
  d.motto = TextBlock(1600, 220, {"KINDLE THE THREE FIRES"}, 150, velmora::kSerifBoldFont);
  // The hall's emblem: three flames over a bowl, in a ring.
  d.emblem = Canvas(200, 360);
  const Rgba ink{1, 1, 1, 1};
  PaintShape(
      d.emblem, 0, 0, 200, 360, [](float x, float y) { return std::fabs(SdCircle(x, y, 100, 150, 82)) - 6; },
      [&](float, float) { return ink; });
  for (int k = 0; k < 3; ++k) {
    const float cx = 62.0f + 38.0f * k, h = k == 1 ? 92.0f : 66.0f;
    const float pts[8] = {cx, 178 - h, cx + 15, 160, cx, 180, cx - 15, 160};
    PaintShape(
        d.emblem, 0, 0, 200, 360, [&](float x, float y) { return SdPolygon(x, y, pts, 4); },
        [&](float, float) { return ink; });
  }
  PaintShape(
      d.emblem, 0, 0, 200, 360, [](float x, float y) { return SdRoundRect(x, y, 100, 196, 52, 12, 10); },
      [&](float, float) { return ink; });
  PaintShape(
      d.emblem, 0, 0, 200, 360, [](float x, float y) { return SdRoundRect(x, y, 100, 300, 70, 5, 3); },
      [&](float, float) { return ink; });
  return d;
}

}  // namespace

namespace {

// A picture of the hall as it looks with `lit` fires: the cold hall keeps its old names.
std::string LitName(const char* stem, int lit) {
  return std::string(stem) + (lit == 0 ? "" : "_lit" + std::to_string(lit)) + ".jpg";
}

// The frames of fire `k` in a view of the hall with `lit` fires: each file's own, as the light differs.
std::string FireName(const char* view, int lit, int k) {
  return "fire_" + std::string(view) + "_lit" + std::to_string(lit) + "_" + std::to_string(k + 1) + ".dds";
}

HallLook Look(int lit) {
  HallLook l;
  l.lit = (1 << lit) - 1;
  return l;
}

// The fires a view of the hall shows flickering: the braziers that burn and the torches by the door. The next
// brazier, cold in this file, shows a first small flame once its puzzle is solved (an animation behind that flag).
bool AddHallFires(Builder& b, NodePlan& n, const HallDecals& decals, const Scene& scene, const Camera& cam, int lit,
                  const char* view) {
  bool ok = true;
  for (int k = 0; k < lit; ++k) ok &= AddRenderedFlames(b, n, scene, cam, FlameBox(k), FireName(view, lit, k));
  for (int t = 0; t < 2; ++t) {
    const Box3 box{kTorch[t] + V3{-0.2f, 0.1f, -0.45f}, kTorch[t] + V3{0.2f, 0.75f, 0}};
    ok &= AddRenderedFlames(
        b, n, scene, cam, box,
        "torch_" + std::string(view) + "_lit" + std::to_string(lit) + "_" + std::to_string(t + 1) + ".dds");
  }
  if (lit < 3) {
    HallLook waiting = Look(lit);
    waiting.smoulder = 1 << lit;
    const uint32_t solved[3] = {kCounterSolved, kNumberSolved, kMemorySolved};
    const size_t before = n.animations.size();
    ok &= AddRenderedFlames(b, n, HallScene(decals, waiting), cam, FlameBox(lit),
                            "smoulder_" + std::string(view) + "_lit" + std::to_string(lit) + ".dds");
    if (n.animations.size() > before) n.animations.back().flag = solved[lit], n.animations.back().value = 1;
  }
  return ok;
}

// A fire just kindled grows from embers to its full size, then flickers on: `n`'s last animation is that flicker,
// over a picture that shows the embers only. The kindling comes after it and is painted over it while it plays (both
// change frame together, so the kindling's frame is the last painted), then stays on its last frame, the flicker's
// first, and the flicker goes on from there.
bool AddKindling(Builder& b, NodePlan& n, bool flickers, const HallDecals& decals, int k, const Camera& cam,
                 const std::string& name) {
  constexpr int kFrames = 17, kColumns = 6;  // at the flicker's ten a second; the last is the flicker's frame 0
  constexpr uint32_t kRate = 10;
  static_assert((kFrames - 1) % 8 == 0, "the kindling ends on the flicker's first frame");
  std::vector<PictureRect> rects = ProjectBox(cam, FlameBox(k).min, FlameBox(k).max);
  if (rects.size() != 1) return true;
  if (!b.Rendering(name, rects[0], kFrames)) return true;
  if (!flickers) return true;
  const AnimationPlan flicker = n.animations.back();
  const PictureRect all{flicker.left, flicker.top, flicker.left + flicker.width - 1, flicker.top + flicker.height - 1};
  const int w = flicker.width, h = flicker.height;
  PixelBuffer strip =
      Canvas(static_cast<uint32_t>(w * kColumns), static_cast<uint32_t>(h * ((kFrames + kColumns - 1) / kColumns)));
  for (int f = 0; f < kFrames; ++f) {
    const float t = static_cast<float>(f) / (kFrames - 1);
    HallLook look;
    look.lit = 1 << k;
    look.close = 1 << k;
    look.grown[k] = kEmbers + (1.0f - kEmbers) * t * t * (3 - 2 * t);  // catching slowly, then rising, then settling
    // The flames rise out of the coals as they grow, so their tongues climb from frame to frame; the last frame is
    // the flicker's own first.
    look.sunk[k] = 0.16f * (1.0f - t);
    PictureRect r = all;
    const PixelBuffer px = FlameFrames(HallScene(decals, look), cam, r, 1, b.Options().threads, b.Options().quick);
    if (r.right < r.left) continue;
    const int rw = r.right - r.left + 1, rh = r.bottom - r.top + 1;
    const int ox = (f % kColumns) * w + (r.left - all.left), oy = (f / kColumns) * h + (r.top - all.top);
    for (int y = 0; y < rh; ++y)
      for (int x = 0; x < rw; ++x)
        strip.Row(static_cast<uint32_t>(oy + y))[ox + x] = px.Row(static_cast<uint32_t>(y))[static_cast<size_t>(x)];
  }
  n.animations.push_back({name, flicker.left, flicker.top, w, h, kFrames, kColumns, kRate, 0, 0, 0});
  return velmora::SavePng((b.Dir() + "/" + name).c_str(), strip.Data(), strip.Width(), strip.Height(), strip.Pitch());
}

// One hall file: its views show `lit` fires. Lighting the next fire leads, behind a fade, into the next file.
bool HallWithFires(Builder& b, const HallDecals& decals, int lit) {
  LocationPlan loc{HallFile(lit), "hall.wav", {}};
  bool ok = true;
  const Scene scene = HallScene(decals, Look(lit));
  const Camera entrance = HallEntranceCamera(), middle = HallMiddleCamera();
  const uint32_t fixedView = Facing(middle, 0);  // 5300: where the boards and the braziers lead back to
  constexpr uint32_t kMemoryWaiting = 25;

  {  // 1: the entrance from the passage
    NodePlan n{LitName("hall_1", lit), 1, NodeType::Panorama, {}, {}};
    AddHotspots(n, entrance, kCounterPanel, Go(14, 512, ""));
    AddHotspots(n, entrance, kNumberPanel, Go(15, 512, ""));
    HotspotPlan back = Fade("AncientRoom.X", lit >= 2 ? kPassageEndLate : kPassageEnd, Facing(PassageEndCamera(), kPi));
    back.cursor = kBackwards;
    AddHotspots(n, entrance, {{-1.3f, 0, -0.5f}, {1.3f, 4.4f, 0.3f}}, back);
    AddHotspots(n, entrance, {{-2.5f, 0, 9.0f}, {2.5f, 2.2f, 14.0f}}, Go(6, fixedView));
    ok &= AddHallFires(b, n, decals, scene, entrance, lit, "hall_1");
    ok &= b.Picture(n.panorama, scene, entrance);
    loc.nodes.push_back(n);
  }
  {  // 6: the middle of the hall, facing the fires; every puzzle returns here
    NodePlan n{LitName("hall_6", lit), 6, NodeType::Panorama, {}, {}};
    for (int k = 0; k < 3; ++k) {
      // A lit fire's close-up, or the cold one: only the next fire can be cold and kindled in this file.
      const uint32_t litNode = 21 + static_cast<uint32_t>(k), coldNode = 11 + static_cast<uint32_t>(k);
      HotspotPlan look = Go(k < lit ? litNode : coldNode, 512, "");
      if (k == lit) {
        look.passNode = litNode;
        look.rules.push_back(IfFlag(velmora::story::kFireLit[k], 1));  // lit already?
      }
      AddHotspots(n, middle, BrazierBox(k), look);
    }
    HotspotPlan door = Fade("Sanctum.X", 1, 512, assets::kDoorSound);
    door.passDelay = 1500;
    door.failFile = "";
    door.failNode = 24;
    door.failSound = assets::kLockedSound;
    door.rules.push_back(IfFlag(velmora::story::kFireLit[2], 1));
    AddHotspots(n, middle, kSealDoor, door);
    // The memory squares only in their turn: before it the board waits, dark, and says so, rather than starting.
    HotspotPlan memory = Go(16, 512, "");
    memory.failNode = kMemoryWaiting;
    memory.rules.push_back(IfFlag(kStage, velmora::story::kMemoryStage));
    AddHotspots(n, middle, kMemoryPanel, memory);
    AddHotspots(n, middle, kCounterPanel, Go(14, 512, ""));
    AddHotspots(n, middle, kNumberPanel, Go(15, 512, ""));
    AddBackArea(n, middle, kPi, 33, Go(1, Facing(entrance, kPi)));
    ok &= AddHallFires(b, n, decals, scene, middle, lit, "hall_6");
    ok &= b.Picture(n.panorama, scene, middle);
    loc.nodes.push_back(n);
  }
  // The braziers up close: cold (11..13), where a solved puzzle's fire can be kindled, and lit (21..23).
  const uint32_t solvedFlag[3] = {kCounterSolved, kNumberSolved, kMemorySolved};
  for (int k = 0; k < 3; ++k) {
    const V3 c = kBrazier[k];
    // The whole brazier, feet to flame tips, with the door behind it.
    Camera cam{{c.x, 1.8f, c.z - 2.4f}, 0, 2048, 512, true, 56.0f, -0.3f};
    const uint32_t coldId = 11u + static_cast<uint32_t>(k), litId = 21u + static_cast<uint32_t>(k);
    if (k >= lit) {
      NodePlan coldNode{"hall_brazier_" + std::to_string(k + 1) + "_cold.jpg", coldId, NodeType::Fixed, {}, {}};
      AddBottomBand(coldNode, Go(6, fixedView, ""));  // first: the way back wins over the brazier along the bottom
      // Only the next fire can be kindled here; a later one answers a click with the same cold sound.
      HotspotPlan kindle = Go(k == lit ? litId : coldId, 512, "kindle.wav");
      kindle.failNode = coldId;
      kindle.failSound = assets::kCycleSound;
      kindle.rules.push_back(IfFlag(solvedFlag[k], 1));
      if (k == lit) {
        kindle.rules.push_back(SetFlag(velmora::story::kFireLit[k], 1));
        const uint32_t nextStage[2] = {velmora::story::kNumberStage, velmora::story::kMemoryStage};
        if (k < 2) kindle.rules.push_back(SetFlag(kStage, nextStage[k]));  // the next puzzle's turn
      } else {
        kindle.passSound = assets::kCycleSound;
      }
      AddHotspots(coldNode, cam, BrazierBox(k), kindle);
      // Drawn once, in the cold hall's file; the brazier whose turn it is shows its first flame once it may burn.
      HallLook coldLook;
      coldLook.close = 1 << k;
      const Scene cold = HallScene(decals, coldLook);
      if (k == lit) {
        HallLook waiting = coldLook;
        waiting.smoulder = 1 << k;
        const size_t before = coldNode.animations.size();
        ok &= AddRenderedFlames(b, coldNode, HallScene(decals, waiting), cam, FlameBox(k),
                                "smoulder_brazier_" + std::to_string(k + 1) + ".dds");
        if (coldNode.animations.size() > before)
          coldNode.animations.back().flag = solvedFlag[k], coldNode.animations.back().value = 1;
      }
      if (lit == 0) ok &= b.Picture(coldNode.panorama, cold, cam);
      loc.nodes.push_back(coldNode);
    }
    if (k <= lit) {
      NodePlan litNode{"hall_brazier_" + std::to_string(k + 1) + "_lit.jpg", litId, NodeType::Fixed, {}, {}};
      if (k == lit) {
        // Just kindled: back into the hall that shows it.
        HotspotPlan back = Fade(HallFile(lit + 1).c_str(), 6, fixedView, "");
        back.failFile = "";
        back.rules.push_back(IfFlag(velmora::story::kFireLit[k], 1));
        AddBottomBand(litNode, back);
      } else {
        AddBottomBand(litNode, Go(6, fixedView, ""));
      }
      // Drawn once, in the file where the fire is kindled, with only its own fire burning; later files name it.
      // The picture shows the embers; the flicker paints the grown fire over them, and there the kindling first.
      HallLook full;
      full.lit = full.close = 1 << k;
      HallLook embers = full;
      embers.grown[k] = kEmbers;
      const std::string fire = "fire_brazier_" + std::to_string(k + 1);
      const size_t before = litNode.animations.size();
      ok &= AddRenderedFlames(b, litNode, HallScene(decals, full), cam, FlameBox(k), fire + ".dds", k == lit);
      if (k == lit) {
        ok &= AddKindling(b, litNode, litNode.animations.size() > before, decals, k, cam,
                          "kindle_brazier_" + std::to_string(k + 1) + ".png");
        ok &= b.Picture(litNode.panorama, HallScene(decals, embers), cam);
      }
      loc.nodes.push_back(litNode);
    }
  }
  {  // 24: the great door with its three seals
    Camera cam{{0, 2.3f, 19.8f}, 0, 2048, 512, true, 64.0f, 0.16f};
    NodePlan n{LitName("hall_door", lit), 24, NodeType::Fixed, {}, {}};
    AddBottomBand(n, Go(6, fixedView, ""));
    ok &= AddHallFires(b, n, decals, scene, cam, lit, "hall_door");
    ok &= b.Picture(n.panorama, scene, cam);
    loc.nodes.push_back(n);
  }
  {  // 25: the memory board before its turn, dark and waiting
    NodePlan n{"hall_memory_waiting.jpg", kMemoryWaiting, NodeType::Fixed, {}, {}};
    AddBottomBand(n, Go(6, fixedView, ""));
    if (lit == 0) ok &= b.Board(n.panorama, MemoryBoardWaiting);
    loc.nodes.push_back(n);
  }
  struct PuzzleNode {
    uint32_t id;
    NodeType type;
    const char* picture;
    PixelBuffer (*paint)(const WorldOptions&);
  } const puzzles[3] = {{14, NodeType::Counters, "hall_counters.jpg", CounterBoard},
                        {15, NodeType::Numbers, "hall_numbers.jpg", NumberBoard},
                        {16, NodeType::MemorySquares, "hall_memory.jpg", MemoryBoard}};
  for (const PuzzleNode& p : puzzles) {
    NodePlan n{p.picture, p.id, p.type, {}, {}};
    if (p.type == NodeType::Numbers) {
      // A finished game ends with a press anywhere on the board, and hotspots are tested first: the way back is
      // its own labelled button beside the board, never a band around it.
      HotspotPlan back = Go(6, fixedView, "");
      back.cursor = kBackwards;
      back.left = velmora::layout::kNumberBackLeft, back.right = velmora::layout::kNumberBackRight;
      back.top = velmora::layout::kNumberBackTop, back.bottom = velmora::layout::kNumberBackBottom;
      n.hotspots.push_back(back);
    } else {
      AddBottomBand(n, Go(6, fixedView, ""), p.type == NodeType::Counters ? kCounterBandTop : kBackBandTop);
    }
    if (lit == 0) ok &= b.Board(n.panorama, p.paint);
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

}  // namespace

bool GreatHall(Builder& b) {
  const HallDecals decals = MakeHallDecals();
  bool ok = true;
  for (int lit = 0; lit <= 3; ++lit) ok &= HallWithFires(b, decals, lit);
  return ok;
}

}  // namespace world
