/*
 * Builds furniture out of boxes, cylinders, cones and ellipsoids appended to a Scene, which the
 * renderer later traces. Props that have a front describe their parts in a Placer's frame, and it
 * turns each part into the world; round ones add their parts to the scene directly. Materials are
 * passed about as indices into the scene's list, and a few props append materials of their own.
 * The flame-bearing props all end in Fire, which adds the flame and its light and hands back the
 * box the caller gets. Sizes are in metres, and parts overlap a little on purpose so that no gap
 * shows between them.
 */
#include "Props.h"

#include <algorithm>
#include <cmath>

namespace world {

int Placer::Box(V3 lo, V3 hi, int mat) const {
  // Quarter turns keep the box on the axes, but can swap or reverse its corners, so x and z are
  // sorted again. At yaw kPi / 2 the corner {0.2, 1, 0.1} goes to {0.1, 1, -0.2}: its z is now
  // below that of a corner at the origin. Other yaws build the box unturned and rotate it about
  // the foot.
  if (square) {
    const V3 a = At(lo), b = At(hi);
    return s.Box({std::min(a.x, b.x), a.y, std::min(a.z, b.z)}, {std::max(a.x, b.x), b.y, std::max(a.z, b.z)}, mat);
  }
  return s.Turn(s.Box(foot + lo, foot + hi, mat), foot, yaw);
}

int Placer::TiltedBox(V3 centre, V3 half, float pitch, float roll, int mat) const {
  const V3 w = At(centre);
  // The box is built round its world centre and turned about that same point, so the tilt does not
  // move it.
  return s.Turn(s.Box(w - half, w + half, mat), w, yaw, pitch, roll);
}

int Placer::Across(V3 base, float r, float h, int mat) const {
  const V3 w = At(base);
  // Cylinders are made standing up; the quarter roll about the base lays this one along the
  // frame's x, with the base point staying put.
  return s.Turn(s.Cylinder(w, r, h, mat), w, yaw, 0, -kPi / 2);
}

int Placer::Out(V3 base, float r, float h, int mat) const {
  const V3 w = At(base);
  return s.Turn(s.Cylinder(w, r, h, mat), w, yaw, -kPi / 2);
}

int Placer::Ellipsoid(V3 centre, V3 radii, int mat) const {
  const int i = s.Ellipsoid(At(centre), radii, mat);
  // A round footprint looks the same at any yaw, and so does any ellipsoid after a half turn,
  // where sn is near 0; neither needs turning. A quarter turn only exchanges the x and z radii,
  // which spares the object a rotation.
  if (std::fabs(radii.x - radii.z) > 1e-4f && std::fabs(sn) > 1e-4f) {
    if (square) {
      std::swap(s.objects[static_cast<size_t>(i)].b.x, s.objects[static_cast<size_t>(i)].b.z);
    } else {
      s.Turn(i, At(centre), yaw);
    }
  }
  return i;
}

namespace {

void NoShadow(Scene& s, int index) { s.objects[static_cast<size_t>(index)].castsShadow = false; }

// A flame cone standing at `base`, its light a little above it; returns the box its frames are looked for in.
Box3 Fire(Scene& s, V3 base, float radius, float height, int flame, float light) {
  // The flame must not cast a shadow, or its cone would stand between its own light and the things
  // below it.
  NoShadow(s, s.Cone(base, radius, height, radius * 0.15f, flame));
  if (light > 0)
    s.lights.push_back({base + V3{0, height * 0.9f + 0.06f, 0}, V3{3.0f, 1.65f, 0.65f} * light, 0.12f, false});
  // The box is roomier than the cone: a torch flame of radius 0.08 and height 0.34 gets 0.148 to
  // either side and 0.421 above its base.
  const float w = radius * 1.6f + 0.02f;
  return {{base.x - w, base.y - 0.02f, base.z - w}, {base.x + w, base.y + height * 1.15f + 0.03f, base.z + w}};
}

// The near-black of a jar's mouth, made once for each scene.
int Dark(Scene& s) {
  for (size_t i = 0; i < s.materials.size(); ++i) {
    const Material& m = s.materials[i];
    // An exact float comparison works because the material added below uses the same literals;
    // change both places together, or every pot adds another material.
    if (m.pattern == Pattern::Plain && m.colour.x == 0.04f && m.colour.y == 0.035f && m.emission.x == 0)
      return static_cast<int>(i);
  }
  Material m;
  m.pattern = Pattern::Plain, m.colour = {0.04f, 0.035f, 0.03f};
  return s.AddMaterial(m);
}

}  // namespace

int FlameMaterial(Scene& s, float strength) {
  // The strength travels in the red channel alone: ShadeFlame reads emission.x as the brightness
  // and picks the fire's colours itself.
  Material fire = Glow({strength, 0, 0});
  fire.pattern = Pattern::Flame;
  return s.AddMaterial(fire);
}

V3 Table(Scene& s, V3 foot, float yaw, int wood, float width, float depth, float height) {
  const Placer f{s, foot, yaw};
  const float w = width / 2, d = depth / 2, top = 0.06f;
  f.Box({-w, height - top, -d}, {w, height, d}, wood);
  f.Box({-w + 0.1f, height - top - 0.1f, -d + 0.08f}, {w - 0.1f, height - top, d - 0.08f}, wood);  // the apron
  // The loop values are the low edges of 0.08 thick legs, so the far side subtracts that thickness
  // too: legs run from -w + 0.07 to -w + 0.15 and from w - 0.15 to w - 0.07.
  for (float x : {-w + 0.07f, w - 0.15f})
    for (float z : {-d + 0.05f, d - 0.13f}) f.Box({x, 0, z}, {x + 0.08f, height - top, z + 0.08f}, wood);
  return f.At({0, height, 0});
}

void Bench(Scene& s, V3 foot, float yaw, int wood, float length) {
  const Placer f{s, foot, yaw};
  const float l = length / 2;
  f.Box({-l, 0.42f, -0.17f}, {l, 0.47f, 0.17f}, wood);
  for (float x : {-l + 0.12f, l - 0.18f}) f.Box({x, 0, -0.14f}, {x + 0.06f, 0.42f, 0.14f}, wood);
  // The stretcher's ends stop halfway into the 0.06 thick legs, so they stay hidden.
  f.Box({-l + 0.15f, 0.12f, -0.03f}, {l - 0.15f, 0.2f, 0.03f}, wood);
}

void Stool(Scene& s, V3 foot, float yaw, int wood) {
  const Placer f{s, foot, yaw};
  f.Cylinder({0, 0.42f, 0}, 0.18f, 0.05f, wood);
  for (int k = 0; k < 3; ++k) {
    const float a = static_cast<float>(k) * 2 * kPi / 3;
    // The legs stand on a circle of radius 0.15. Leaning 0.16 radians brings their tops in to
    // about 0.08 from the middle and up to about 0.43, inside the seat, which spans 0.42 to 0.47.
    const V3 base{0.15f * std::sin(a), 0, 0.15f * std::cos(a)};
    // Each leg splays outwards: leaning away from the middle as it goes down, so towards it as it rises.
    f.Leaning(f.Cylinder(base, 0.022f, 0.44f, wood), base, -0.16f * std::cos(a), -0.16f * std::sin(a));
  }
}

void Chest(Scene& s, V3 foot, float yaw, int wood, int bands, float width, float depth, float height) {
  const Placer f{s, foot, yaw};
  const float w = width / 2, d = depth / 2;
  f.Box({-w, 0, -d}, {w, height, d}, wood);
  // The lid's radius is half the depth, so the chest rises that much above `height`: 0.67 in all
  // by default. Its lower half stays within the body only while half the depth is no more than the
  // height.
  f.Across({-w, height, 0}, d, width, wood);  // the rounded lid: its lower half hides inside the body
  for (float x : {-w + 0.1f, w - 0.16f}) {
    // The bands stand slightly proud of the wood on the faces they cross, so the two surfaces
    // never share a plane there.
    f.Box({x, -0.001f, -d - 0.012f}, {x + 0.06f, height + 0.004f, d + 0.012f}, bands);
    f.Across({x, height, 0}, d + 0.012f, 0.06f, bands);
  }
  f.Box({-0.06f, height - 0.14f, d}, {0.06f, height + 0.05f, d + 0.022f}, bands);  // the lock plate
}

void Barrel(Scene& s, V3 foot, float yaw, int wood, int iron, bool lying) {
  constexpr float kHeight = 0.9f, kEnd = 0.25f, kBelly = 0.3f;
  // Remembers where this barrel's objects begin, so that the turn at the end touches them and
  // nothing added earlier.
  const int first = static_cast<int>(s.objects.size());
  // Built standing at the foot (or, lying, about its middle), then turned over when it lies.
  const V3 base = lying ? foot + V3{0, kBelly - kHeight / 2, 0} : foot;
  s.Cone(base, kEnd, kHeight / 2, kBelly, wood);
  s.Cone(base + V3{0, kHeight / 2, 0}, kBelly, kHeight / 2, kEnd, wood);
  for (float y : {0.08f, 0.43f, 0.78f}) {
    // The staves' radius at the hoop's middle, 0.02 above its lower edge: 0.3 for the hoop at
    // 0.43, about 0.261 for the one at 0.08. The hoop is then made 0.008 wider to show.
    const float r = kEnd + (kBelly - kEnd) * (1.0f - std::fabs(y + 0.02f - kHeight / 2) / (kHeight / 2));
    s.Cylinder(base + V3{0, y, 0}, r + 0.008f, 0.04f, iron);
  }
  if (lying) {
    const V3 middle = foot + V3{0, kBelly, 0};
    // All parts turn about one shared middle, a belly's radius above the floor, so they stay
    // together and the barrel rests on its belly. Yaw matters only here, since a standing barrel
    // is round.
    for (int i = first; i < static_cast<int>(s.objects.size()); ++i) s.Turn(i, middle, yaw, 0, -kPi / 2);
  }
}

void Crate(Scene& s, V3 foot, float yaw, int wood, V3 size) {
  const Placer f{s, foot, yaw};
  const float w = size.x / 2, h = size.y, d = size.z / 2, b = 0.05f;
  // The core is 0.01 smaller on its four sides, so that rims and battens stand out from it. The
  // battens fill the height between the two 0.07 rims, so the crate must be taller than 0.14.
  f.Box({-w + 0.01f, 0, -d + 0.01f}, {w - 0.01f, h, d - 0.01f}, wood);
  for (float y : {0.0f, h - 0.07f}) f.Box({-w, y, -d}, {w, y + 0.07f, d}, wood);   // the rims
  for (float x : {-w, w - b}) f.Box({x, 0.07f, -d}, {x + b, h - 0.07f, d}, wood);  // battens down two sides
}

void Amphora(Scene& s, V3 foot, float yaw, int ceramic, float height) {
  const Placer f{s, foot, yaw};
  // The jar is drawn 0.75 tall, its rim ending at 0.71 + 0.04, and everything scales by k to reach
  // `height`.
  const float k = height / 0.75f;
  f.Cone({0, 0, 0}, 0.07f * k, 0.07f * k, 0.045f * k, ceramic);
  f.Ellipsoid({0, 0.36f * k, 0}, V3{0.2f, 0.3f, 0.2f} * k, ceramic);
  f.Cylinder({0, 0.6f * k, 0}, 0.055f * k, 0.12f * k, ceramic);
  f.Cone({0, 0.71f * k, 0}, 0.06f * k, 0.04f * k, 0.085f * k, ceramic);
  for (float x : {-1.0f, 1.0f})  // handles from the shoulder up to the neck
    f.TiltedBox(V3{0.11f * x, 0.6f, 0} * k, V3{0.016f, 0.08f, 0.014f} * k, 0, 0.5f * x, ceramic);
}

void Pot(Scene& s, V3 foot, int ceramic, float radius) {
  const float r = radius;
  s.Ellipsoid(foot + V3{0, 0.72f * r, 0}, {r, 0.75f * r, r}, ceramic);
  s.Cylinder(foot + V3{0, 1.32f * r, 0}, 0.6f * r, 0.22f * r, ceramic);
  // This disc's top lies at 1.55 r against the rim's 1.54 r, 2 mm higher at the default radius, so
  // the dark shows in place of the solid ceramic.
  s.Cylinder(foot + V3{0, 1.33f * r, 0}, 0.48f * r, 0.22f * r, Dark(s));  // the mouth, just below the rim
}

V3 Urn(Scene& s, V3 foot, float yaw, int stone, int vessel, float plinthHeight) {
  const Placer f{s, foot, yaw};
  const float h = plinthHeight;
  f.Box({-0.3f, 0, -0.3f}, {0.3f, 0.12f, 0.3f}, stone);
  // Only this shaft stretches with the plinth's height, which must exceed 0.2 to leave room for
  // the slabs; the vessel keeps its size.
  f.Box({-0.24f, 0.12f, -0.24f}, {0.24f, h - 0.08f, 0.24f}, stone);
  f.Box({-0.3f, h - 0.08f, -0.3f}, {0.3f, h, 0.3f}, stone);
  f.Cone({0, h, 0}, 0.09f, 0.1f, 0.06f, vessel);
  f.Ellipsoid({0, h + 0.3f, 0}, {0.19f, 0.22f, 0.19f}, vessel);
  f.Cone({0, h + 0.46f, 0}, 0.09f, 0.12f, 0.15f, vessel);
  return f.At({0, h, 0});
}

void Statue(Scene& s, V3 foot, float yaw, int stone, float height) {
  const Placer f{s, foot, yaw};
  // Drawn for a height of 1.6, with the crown of the head at 1.59, then scaled.
  const float k = height / 1.6f;
  f.Box(V3{-0.26f, 0, -0.22f} * k, V3{0.26f, 0.12f, 0.22f} * k, stone);
  f.Cone(V3{0, 0.12f, 0} * k, 0.22f * k, 0.85f * k, 0.15f * k, stone);                     // the robe
  f.Ellipsoid(V3{0, 1.08f, 0} * k, V3{0.2f, 0.3f, 0.13f} * k, stone);                      // the body
  f.Ellipsoid(V3{0, 1.3f, 0.01f} * k, V3{0.24f, 0.08f, 0.12f} * k, stone);                 // the shoulders
  f.Ellipsoid(V3{0, 1.48f, 0.02f} * k, V3{0.085f, 0.11f, 0.095f} * k, stone);              // the head
  f.TiltedBox(V3{0.05f, 1.05f, 0.14f} * k, V3{0.16f, 0.04f, 0.04f} * k, 0, 0.35f, stone);  // the folded arms
}

void Sack(Scene& s, V3 foot, float yaw, int cloth, float size) {
  const Placer f{s, foot, yaw};
  const float k = size;
  f.Ellipsoid(V3{0, 0.27f, 0} * k, V3{0.24f, 0.27f, 0.21f} * k, cloth);
  f.Cone(V3{0, 0.5f, 0} * k, 0.09f * k, 0.1f * k, 0.045f * k, cloth);
  f.Ellipsoid(V3{0.01f, 0.63f, 0} * k, V3{0.07f, 0.05f, 0.06f} * k, cloth);  // the tied tuft
}

Box3 CandleStand(Scene& s, V3 foot, int iron, int wax, int flame, float light) {
  s.Cone(foot, 0.17f, 0.08f, 0.03f, iron);
  s.Cylinder(foot + V3{0, 0.08f, 0}, 0.018f, 1.1f, iron);
  s.Cone(foot + V3{0, 1.16f, 0}, 0.03f, 0.04f, 0.1f, iron);
  s.Cylinder(foot + V3{0, 1.2f, 0}, 0.032f, 0.17f, wax);
  // The parts are stacked by height: the wax runs from 1.2 to 1.37, so the flame starts exactly at
  // its top. Move one and the next must follow.
  return Fire(s, foot + V3{0, 1.37f, 0}, 0.034f, 0.13f, flame, light);
}

Box3 Candle(Scene& s, V3 foot, int holder, int wax, int flame, float light) {
  s.Cylinder(foot, 0.055f, 0.015f, holder);
  s.Cylinder(foot + V3{0, 0.015f, 0}, 0.022f, 0.13f, wax);
  return Fire(s, foot + V3{0, 0.145f, 0}, 0.02f, 0.08f, flame, light);
}

Box3 WallTorch(Scene& s, V3 wall, float yaw, int iron, int wood, int flame, float light) {
  const Placer f{s, wall, yaw};
  constexpr float kOut = 0.2f;                                   // how far the torch stands from the wall
  f.Box({-0.05f, -0.14f, 0}, {0.05f, 0.12f, 0.025f}, iron);      // the plate fixed to the wall
  f.Box({-0.018f, -0.02f, 0.02f}, {0.018f, 0.02f, kOut}, iron);  // the arm
  f.Cone({0, -0.24f, kOut}, 0.022f, 0.4f, 0.034f, wood);         // the shaft
  f.Cone({0, 0.13f, kOut}, 0.038f, 0.1f, 0.075f, iron);          // the cup
  // The flame starts 0.03 below the cup's lip, which is at 0.23, so no gap opens between them.
  return Fire(s, f.At({0, 0.2f, kOut}), 0.08f, 0.34f, flame, light);
}

Box3 Brazier(Scene& s, V3 foot, int metal, int coals, int flame, float light) {
  for (int k = 0; k < 3; ++k) {
    const float a = static_cast<float>(k) * 2 * kPi / 3 + 0.5f;
    const V3 base = foot + V3{0.26f * std::sin(a), 0, 0.26f * std::cos(a)};
    // Each leg leans in towards the bowl.
    const int leg = s.Cylinder(base, 0.02f, 0.78f, metal);
    // Yaw `a` points the leg's own front outwards, so one pitch leans any of them inwards. The
    // tops end about 0.07 from the middle at a height of 0.76, hidden in the bowl.
    s.Turn(leg, base, a, 0.25f);
  }
  s.Cone(foot + V3{0, 0.62f, 0}, 0.1f, 0.2f, 0.3f, metal);
  s.Cylinder(foot + V3{0, 0.8f, 0}, 0.31f, 0.03f, metal);  // the rim
  // The coals reach 0.86, inside the flame that starts at 0.8; ShadeFlame ends its march at them,
  // so they show through the fire.
  s.Ellipsoid(foot + V3{0, 0.81f, 0}, {0.25f, 0.05f, 0.25f}, coals);
  return Fire(s, foot + V3{0, 0.8f, 0}, 0.22f, 0.55f, flame, light);
}

void Shelf(Scene& s, V3 foot, float yaw, int wood, const int* books, int bookCount, float width, float height) {
  const Placer f{s, foot, yaw};
  const float w = width / 2, d = 0.32f;
  for (float x : {-w, w - 0.04f}) f.Box({x, 0, 0}, {x + 0.04f, height, d}, wood);
  f.Box({-w + 0.04f, 0.05f, 0}, {w - 0.04f, height, 0.02f}, wood);  // the back
  // Heights of the boards' upper faces, which the books stand on; the wood lies 0.03 below.
  const float boards[4] = {0.05f, height * 0.36f, height * 0.68f, height - 0.04f};
  for (float y : boards) f.Box({-w + 0.04f, y - 0.03f, 0.02f}, {w - 0.04f, y, d}, wood);
  // Runs of books on the two lower boards: each run a block of spines, of its own height and colour.
  static constexpr float kRun[2][4] = {{0.24f, 0.16f, 0.05f, 0.2f}, {0.12f, 0.22f, 0.18f, 0.0f}};
  // A height of zero leaves a gap as wide as its run. Run widths do not scale with the shelf: the
  // lower board's take 0.71 with their spacing, so a shelf narrower than about 0.82 would have
  // books running into its side.
  static constexpr float kTall[2][4] = {{0.3f, 0.25f, 0.0f, 0.28f}, {0.22f, 0.3f, 0.24f, 0.0f}};
  int next = 0;
  for (int b = 0; b < 2; ++b) {
    float x = -w + 0.07f;
    for (int i = 0; i < 4; ++i) {
      if (kRun[b][i] > 0 && kTall[b][i] > 0) {
        // Materials are taken in turn and start again at the end. With four of them the six runs
        // use 0, 1, 2, 3, 0, 1, and the flat book takes 2. A count of zero would divide by zero.
        f.Box({x, boards[b], 0.05f}, {x + kRun[b][i], boards[b] + kTall[b][i], d - 0.03f}, books[next % bookCount]);
        ++next;
      }
      x += kRun[b][i] + 0.02f;
    }
  }
  // A book lying flat on the third board.
  f.Box({w - 0.36f, boards[2], 0.06f}, {w - 0.1f, boards[2] + 0.05f, d - 0.06f}, books[next % bookCount]);
}

void Rug(Scene& s, V3 centre, float yaw, int field, int border, float width, float depth) {
  // Cloth bands up a hanging; lying flat, a rug keeps to its own colour.
  for (int* m : {&field, &border}) {
    // Works on a copy, so the caller's cloth keeps its bands. Cloth picks its band by height,
    // which hardly changes over a rug: on a floor at 0 the whole top could fall in the colour2
    // band. Each call adds two materials.
    Material flat = s.materials[static_cast<size_t>(*m)];
    flat.colour2 = flat.colour;
    *m = s.AddMaterial(flat);
  }
  const Placer f{s, centre, yaw};
  const float w = width / 2, d = depth / 2;
  f.Box({-w, 0, -d}, {w, 0.012f, d}, border);
  // The field is 4 mm higher than the border it lies on, so it shows on top and leaves 0.14 of
  // border all round. Width and depth must exceed 0.28.
  f.Box({-w + 0.14f, 0, -d + 0.14f}, {w - 0.14f, 0.016f, d - 0.14f}, field);
}

void Banner(Scene& s, V3 rod, float yaw, int cloth, int iron, float width, float height,
            const velmora::PixelBuffer* decal, V3 ink) {
  const Placer f{s, rod, yaw};
  const float w = width / 2;
  for (float x : {-w + 0.06f, w - 0.09f}) f.Box({x, -0.02f, 0}, {x + 0.03f, 0.02f, 0.07f}, iron);  // the hooks
  f.Across({-w - 0.08f, 0, 0.06f}, 0.018f, width + 0.16f, iron);
  // The knobs sit 0.02 beyond the rod's ends, and their 0.03 radius covers the joint.
  for (float x : {-w - 0.1f, w + 0.1f}) s.Sphere(f.At({x, 0, 0.06f}), 0.03f, iron);
  int mat = cloth;
  // Albedo maps a decal along world x or z, so it fits only a banner square to the axes; at other
  // yaws the plain cloth hangs without the picture.
  if (decal != nullptr && f.square) {
    Material m = s.materials[static_cast<size_t>(cloth)];
    // Opposite corners of the picture on the cloth's front face: for a height of 1.8 it runs from
    // 0.9 to 0.15 below the rod. The banner must be taller than 0.3 and wider than 0.2 for the
    // rectangle to have any size.
    const V3 a = f.At({-w + 0.1f, -height * 0.5f, 0.075f}), b = f.At({w - 0.1f, -0.15f, 0.075f});
    // Only the pointer is kept, so the pixel buffer must outlive the rendering of the scene. The
    // material is a copy, so other things made of this cloth do not show the picture.
    m.decal = decal;
    m.decalMin = {std::min(a.x, b.x), a.y, std::min(a.z, b.z)};
    m.decalMax = {std::max(a.x, b.x), b.y, std::max(a.z, b.z)};
    m.decalNormal = f.Dir({0, 0, 1});
    m.decalInk = ink;
    mat = s.AddMaterial(m);
  }
  f.Box({-w, -height, 0.055f}, {w, -0.01f, 0.075f}, mat);
}

}  // namespace world
