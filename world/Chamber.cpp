#include <cmath>
#include <functional>
#include <memory>

#include "FlatPictures.h"
#include "Paint.h"
#include "Places.h"
#include "Props.h"
#include "Sounds.h"
#include "media/Picture.h"
#include "puzzles/PuzzleAssets.h"
#include "state/NodeTypes.h"

namespace world {

namespace assets = velmora::assets;
using velmora::PixelBuffer;

namespace {

// ---- The domed chamber where the player wakes -------------------------------------------------------------
// Round the chamber by degrees: 0 towards the door (+z), 90 towards the tablet (+x), 270 the peg table.

constexpr float kRoom = 7.0f;                                  // the wall's radius
constexpr Box3 kDoor{{-1.62f, 0, 6.3f}, {1.62f, 4.3f, 7.2f}};  // the door with its frame and arch
constexpr Box3 kKeypad{{1.74f, 1.14f, 6.42f}, {2.38f, 2.06f, 6.62f}};
constexpr Box3 kTablet{{5.0f, 0, -0.95f}, {5.6f, 2.7f, 0.95f}};
constexpr Box3 kPegTable{{-5.5f, 0, -0.9f}, {-3.7f, 1.0f, 0.9f}};
constexpr float kPilasterFace = kRoom - 0.24f;  // where the pilasters' faces stand from the middle
// The cornice runs from kWallTop to kDomeBase, where the dome springs; all of it low enough that the flat view's top
// edge (23 degrees up) shows the cornice from the middle and the perspective view the dome's lowest course.
constexpr float kWallTop = 4.2f, kDomeBase = 4.7f;
constexpr float kDoorTop = 2.75f;  // the door leaf's top, where its arch springs
constexpr Box3 kDoorLeaf{{-1.1f, 0, 6.55f}, {1.1f, kDoorTop, 6.95f}};

V3 Round(float deg, float r, float y = 0) {
  const float a = deg * kPi / 180.0f;
  return {r * std::sin(a), y, r * std::cos(a)};
}
// Standing on the floor at `deg`, `r` from the middle, facing it.
Placer AtWall(Scene& s, float deg, float r = kRoom) { return {s, Round(deg, r), (deg / 180.0f + 1.0f) * kPi}; }

struct ChamberDecals {
  PixelBuffer inscription, emblem;
};

PixelBuffer Emblem() {
  // A sun in a ring: the chamber's banner.
  PixelBuffer px = Canvas(256, 256);
  const Rgba ink{1, 1, 1, 1};
  PaintShape(
      px, 0, 0, 256, 256, [](float x, float y) { return std::fabs(SdCircle(x, y, 128, 128, 104)) - 6; },
      [&](float, float) { return ink; });
  PaintShape(
      px, 0, 0, 256, 256, [](float x, float y) { return SdCircle(x, y, 128, 128, 38); },
      [&](float, float) { return ink; });
  PaintShape(
      px, 0, 0, 256, 256,
      [](float x, float y) {
        const float dx = x - 128, dy = y - 128, r = std::hypot(dx, dy);
        const float rays = std::fabs(std::sin(std::atan2(dy, dx) * 6.0f)) * r * 0.55f;
        return std::max(rays - 7.0f, std::max(50.0f - r, r - 88.0f));
      },
      [&](float, float) { return ink; });
  return px;
}

// The flames the chamber's panoramas animate.
struct ChamberFires {
  std::vector<Box3> boxes;
};

Scene ChamberScene(const ChamberDecals& d, ChamberFires* fires = nullptr) {
  Scene s;
  Material paving = Mat(Pattern::Paving, 0x8A8070, 0.55f);
  paving.bump = 0.7f;
  const int floor = s.AddMaterial(paving);
  const int border = s.AddMaterial(Mat(Pattern::Tiles, 0x6C6358, 0.45f));
  Material marble = Mat(Pattern::Marble, 0xCFC4AE, 0.7f, 0.35f);
  marble.colour2 = {0.45f, 0.36f, 0.28f};
  const int medallion = s.AddMaterial(marble);
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xA88E68, 1.15f));
  const int plinth = s.AddMaterial(Mat(Pattern::Stone, 0x6A6154, 0.7f));
  const int lime = s.AddMaterial(Mat(Pattern::Stone, 0xC6B697, 0.45f));
  const int dome = s.AddMaterial(Mat(Pattern::Plaster, 0xA08C6E, 1.2f));
  const int recess = s.AddMaterial(Mat(Pattern::Plaster, 0x3C2E24, 0.6f));
  const int voussoir = s.AddMaterial(Mat(Pattern::Stone, 0x9C8E76, 0.5f));
  Material carved = Mat(Pattern::Stone, 0x9C8E76, 0.5f);
  carved.decal = &d.emblem;
  carved.decalMin = {-0.44f, kDoorTop + 0.1f, 6.632f}, carved.decalMax = {0.44f, kDoorTop + 0.98f, 6.632f};
  carved.decalNormal = {0, 0, -1}, carved.decalInk = {0.36f, 0.3f, 0.22f};
  const int tympanum = s.AddMaterial(carved);
  const int planks = s.AddMaterial(Mat(Pattern::Wood, 0x5A3920, 1.2f));
  const int wood = s.AddMaterial(Mat(Pattern::Wood, 0x6E4A2A, 0.7f));
  const int iron = s.AddMaterial(Mat(Pattern::Metal, 0x3C3D40, 0.3f, 0.4f));
  const int bronze = s.AddMaterial(Mat(Pattern::Bronze, 0xA8782E, 0.5f, 0.7f));
  const int patina = s.AddMaterial(Mat(Pattern::Bronze, 0x4A4030, 0.4f, 0.3f));
  Material terracotta = Mat(Pattern::Ceramic, 0xA45C3C, 0.35f, 0.15f);
  terracotta.colour2 = {0.18f, 0.12f, 0.09f};
  const int pot = s.AddMaterial(terracotta);
  Material glazed = Mat(Pattern::Ceramic, 0x7A8468, 0.3f, 0.3f);
  glazed.colour2 = {0.55f, 0.42f, 0.22f};
  const int jar = s.AddMaterial(glazed);
  Material red = Mat(Pattern::Cloth, 0x7C2420, 0.55f);
  red.colour2 = {0.78f, 0.6f, 0.25f};
  const int banner = s.AddMaterial(red);
  Material rugField = Mat(Pattern::Cloth, 0x6E2C1E, 0.3f);
  rugField.colour2 = {0.7f, 0.52f, 0.24f};
  const int rug = s.AddMaterial(rugField);
  Material rugBorder = Mat(Pattern::Cloth, 0x263650, 0.3f);
  rugBorder.colour2 = {0.7f, 0.52f, 0.24f};
  const int rugEdge = s.AddMaterial(rugBorder);
  Material burlap = Mat(Pattern::Cloth, 0x9A845E, 20.0f);
  burlap.colour2 = burlap.colour;
  const int sack = s.AddMaterial(burlap);
  const int wax = s.AddMaterial(Mat(Pattern::Plain, 0xE6DCC2));
  const int books[4] = {s.AddMaterial(Mat(Pattern::Plain, 0x6A2A1C)), s.AddMaterial(Mat(Pattern::Plain, 0x2E4030)),
                        s.AddMaterial(Mat(Pattern::Plain, 0x7A6238)), s.AddMaterial(Mat(Pattern::Plain, 0x3A2C48))};
  Material embers = Mat(Pattern::Stone, 0x2A1A10, 0.3f);
  embers.emission = {0.9f, 0.28f, 0.05f};
  const int coals = s.AddMaterial(embers);
  const int flame = FlameMaterial(s, 7.0f);
  Material tablet = Mat(Pattern::Stone, 0xC8BEA6, 0.6f);
  tablet.decal = &d.inscription;
  tablet.decalMin = {5.3f, 1.15f, -0.8f}, tablet.decalMax = {5.3f, 2.55f, 0.8f}, tablet.decalNormal = {-1, 0, 0};
  const int tab = s.AddMaterial(tablet);
  const int daylight = s.AddMaterial(Glow({2.6f, 2.7f, 2.9f}));
  std::vector<Box3> flames;

  // The floor: flagstones inside a border of small tiles, a marble disc under the oculus.
  s.Plane(0, border);
  s.Cylinder({0, 0, 0}, 6.3f, 0.006f, floor);
  s.Cylinder({0, 0, 0}, 1.6f, 0.01f, border);
  s.Cylinder({0, 0, 0}, 1.42f, 0.014f, medallion);
  // The wall, its plinth course below and its cornice above, stepping out as it rises.
  s.Cylinder({0, 0, 0}, kRoom, kDomeBase, wall, 0, true);
  s.Cylinder({0, 0, 0}, kRoom - 0.1f, 0.55f, plinth, 0, true);
  s.Cylinder({0, kWallTop, 0}, kRoom - 0.1f, 0.14f, lime, 0, true);
  s.Cylinder({0, kWallTop + 0.14f, 0}, kRoom - 0.2f, 0.2f, lime, 0, true);
  s.Cylinder({0, kWallTop + 0.34f, 0}, kRoom - 0.32f, 0.16f, lime, 0, true);
  // The dome (above every view but its lowest course), daylight through the oculus at its crown.
  s.Sphere({0, kDomeBase, 0}, kRoom, dome, 0, true);
  s.objects.push_back({Shape::Cylinder, {0, kDomeBase + 6.9f, 0}, {1.05f, 0.1f, 1.05f}, daylight, false, 0, false});
  // Pilasters between the bays.
  for (int k = 0; k < 8; ++k) {
    const Placer p = AtWall(s, 22.5f + 45.0f * static_cast<float>(k));
    p.Box({-0.27f, 0, -0.08f}, {0.27f, kWallTop - 0.22f, kRoom - kPilasterFace}, lime);
    p.Box({-0.35f, kWallTop - 0.22f, -0.08f}, {0.35f, kWallTop, kRoom - kPilasterFace + 0.1f}, lime);
  }
  // Niches in four bays: a dark arched recess in a stone frame, on a sill.
  for (int k = 0; k < 4; ++k) {
    const float deg = 45.0f + 90.0f * static_cast<float>(k);
    const Placer p = AtWall(s, deg);
    p.Box({-0.5f, 0.9f, -0.06f}, {0.5f, 2.3f, 0.1f}, recess);
    p.Out({0, 2.3f, -0.06f}, 0.5f, 0.16f, recess);
    p.Out({0, 2.3f, -0.06f}, 0.7f, 0.12f, lime);
    p.Box({-0.7f, 0.8f, -0.06f}, {0.7f, 2.3f, 0.08f}, lime);  // the jambs, either side of the recess
    p.Box({-0.78f, 0.76f, -0.06f}, {0.78f, 0.9f, 0.32f}, lime);
    if (k % 2 == 0)
      Amphora(s, p.At({0, 0.9f, 0.14f}), p.yaw, k == 0 ? jar : pot, 0.9f);
    else
      Statue(s, p.At({0, 0.9f, 0.13f}), p.yaw, lime, 1.35f);
  }

  // The door: planks, iron straps and studs, under a tympanum in an arch of voussoirs.
  for (int i = 0; i < 5; ++i) {
    const float x0 = -1.1f + 0.44f * static_cast<float>(i);
    s.Box({x0 + 0.006f, 0, 6.6f + 0.012f * static_cast<float>(i % 2)}, {x0 + 0.434f, kDoorTop, 6.95f}, planks, 2);
  }
  for (float y : {0.42f, 1.4f, 2.4f}) s.Box({-1.08f, y - 0.055f, 6.572f}, {1.08f, y + 0.055f, 6.6f}, iron, 2);
  for (float y : {0.42f, 2.4f})
    for (float x : {-0.66f, 0.0f, 0.66f}) s.Sphere({x, y, 6.572f}, 0.03f, iron, 2);
  s.Box({0.62f, 1.2f, 6.58f}, {0.8f, 1.42f, 6.6f}, iron, 2);  // the lock plate
  const Placer door{s, {0, 0, 7.0f}, kPi};
  door.Out({0, kDoorTop, 0}, 1.12f, 0.36f, voussoir);  // the tympanum
  // The sun carved on it: a face flush with it (a turned shape would take its picture in its own frame).
  s.Box({-0.56f, kDoorTop + 0.1f, 6.632f}, {0.56f, kDoorTop + 0.98f, 6.64f}, tympanum, 1);
  door.Out({0, kDoorTop, 0}, 1.5f, 0.25f, plinth);  // behind the voussoirs, dark in their joints
  for (int i = 0; i < 9; ++i) {
    const float a = kPi * (static_cast<float>(i) + 0.5f) / 9.0f;
    const V3 c{1.32f * std::cos(a), kDoorTop + 1.32f * std::sin(a), i == 4 ? 6.68f : 6.7f};
    const V3 half{i == 4 ? 0.25f : 0.21f, 0.222f, i == 4 ? 0.32f : 0.3f};
    s.Turn(s.Box(c - half, c + half, lime, 1), c, 0, 0, a);
  }
  for (float x : {-1.55f, 1.1f}) {
    s.Box({x, 0, 6.42f}, {x + 0.45f, kDoorTop - 0.12f, 7.0f}, lime, 1);  // the jambs
    s.Box({x - 0.06f, kDoorTop - 0.12f, 6.38f}, {x + 0.51f, kDoorTop + 0.04f, 7.0f}, lime, 1);
  }
  s.Box({-1.62f, 0, 6.22f}, {1.62f, 0.08f, 6.9f}, plinth, 1);  // the threshold
  // The keypad as its close-up shows it: a plate of dark bronze in a stone frame, the dark slot of the entered
  // digits at the top, three rows of four carved keys, the last two the red erase and the green confirm.
  s.Box({1.74f, 1.14f, 6.5f}, {2.38f, 2.06f, 6.9f}, voussoir, 3);
  s.Box({1.8f, 1.2f, 6.47f}, {2.32f, 2.0f, 6.5f}, patina, 3);
  const int slot = s.AddMaterial(Mat(Pattern::Stone, 0x1C1410, 0.5f));
  const int erase = s.AddMaterial(Mat(Pattern::Marble, 0x8A2A1E, 0.3f, 0.3f));
  const int confirm = s.AddMaterial(Mat(Pattern::Marble, 0x2E6A3A, 0.3f, 0.3f));
  s.Box({1.85f, 1.8f, 6.455f}, {2.27f, 1.92f, 6.47f}, slot, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      const float x = 1.845f + 0.108f * static_cast<float>(c), y = 1.6f - 0.16f * static_cast<float>(r);
      const int key = r * 4 + c;
      s.Box({x, y, 6.452f}, {x + 0.09f, y + 0.12f, 6.47f}, key == 10 ? erase : key == 11 ? confirm : bronze, 3);
    }
  // The tablet on its pedestal.
  s.Box({4.95f, 0, -1.0f}, {5.65f, 0.18f, 1.0f}, plinth, 4);
  s.Box({5.05f, 0.18f, -0.78f}, {5.55f, 0.95f, 0.78f}, lime, 4);
  s.Box({5.0f, 0.95f, -0.95f}, {5.6f, 1.08f, 0.95f}, lime, 4);
  s.Box({5.3f, 1.08f, -0.85f}, {5.5f, 2.6f, 0.85f}, tab, 4);
  s.Box({5.26f, 2.6f, -0.92f}, {5.54f, 2.7f, 0.92f}, lime, 4);
  for (float z : {-1.4f, 1.4f}) flames.push_back(CandleStand(s, {5.1f, 0, z}, iron, wax, flame, 0.6f));
  // The round table that holds the peg board.
  const V3 peg{-4.6f, 0, 0};
  s.Cone(peg, 0.42f, 0.1f, 0.16f, wood, 5);
  s.Cylinder(peg + V3{0, 0.1f, 0}, 0.11f, 0.6f, wood, 5);
  s.Cone(peg + V3{0, 0.62f, 0}, 0.12f, 0.16f, 0.34f, wood, 5);
  s.Cylinder(peg + V3{0, 0.78f, 0}, 0.85f, 0.07f, wood, 5);
  s.Cylinder(peg + V3{0, 0.85f, 0}, 0.7f, 0.04f, bronze, 5);
  for (int i = 0; i < 7; ++i) {
    const float a = static_cast<float>(i) * 2 * kPi / 6.0f;
    const V3 c = i == 6 ? V3{-4.6f, 0.94f, 0} : V3{-4.6f + 0.35f * std::cos(a), 0.94f, 0.35f * std::sin(a)};
    s.Sphere(c, 0.055f, bronze, 5);
  }
  // Torches on the pilasters either side of the door and of the peg table.
  for (float deg : {-22.5f, 22.5f, 292.5f})
    flames.push_back(
        WallTorch(s, Round(deg, kPilasterFace, 2.2f), (deg / 180.0f + 1.0f) * kPi, iron, wood, flame, 1.15f));

  // Furniture round the walls.
  Shelf(s, Round(-31.0f, 6.62f), (-31.0f / 180.0f + 1.0f) * kPi, wood, books, 4);
  Pot(s, Round(27.0f, 6.45f), pot, 0.2f);
  Barrel(s, Round(33.5f, 6.35f), 0.3f, wood, iron);
  // The back wall: a banner over a chest, a bench, a rug before them.
  Banner(s, Round(180.0f, kRoom - 0.02f, 3.7f), 0, banner, iron, 1.1f, 2.3f, &d.emblem, {0.86f, 0.68f, 0.3f});
  Chest(s, Round(180.0f, 6.5f), 0, wood, bronze);
  Bench(s, Round(160.0f, 6.55f), (160.0f / 180.0f - 1.0f) * kPi, wood);
  Rug(s, {0, 0, -4.1f}, 0, rug, rugEdge, 2.6f, 1.6f);
  Rug(s, {0, 0, 3.7f}, 0, rug, rugEdge, 2.2f, 1.3f);  // before the door
  Banner(s, Round(270.0f, kRoom - 0.02f, 3.75f), kPi / 2, banner, iron, 1.0f, 1.9f, &d.emblem, {0.86f, 0.68f, 0.3f});
  // Stores behind the tablet's bay.
  Barrel(s, Round(126.0f, 6.35f), 0, wood, iron);
  Barrel(s, Round(139.0f, 6.2f), (139.0f / 180.0f + 0.5f) * kPi, wood, iron, true);
  Crate(s, Round(151.0f, 6.3f), (151.0f / 180.0f + 1.0f) * kPi + 0.2f, wood);
  Sack(s, Round(118.0f, 6.35f), 0.5f, sack);
  // A table with candles and a brazier in the west.
  const V3 top = Table(s, Round(205.0f, 5.8f), (205.0f / 180.0f + 1.0f) * kPi, wood, 1.3f, 0.7f);
  flames.push_back(Candle(s, top + Round(115.0f, 0.35f), bronze, wax, flame, 0.35f));
  Candle(s, top + Round(115.0f, -0.3f), bronze, wax, flame, 0);
  Stool(s, Round(205.0f, 4.95f), 0.3f, wood);
  flames.push_back(Brazier(s, Round(238.0f, 5.2f), iron, coals, flame, 1.1f));

  // The fires light warm pools round themselves that fade across the room, so the walls between them fall into a
  // dusk the daylight from above only softens.
  for (Light& l : s.lights) l.colour = l.colour * 3.2f, l.falloff = 0.9f;
  s.lights.push_back({{0, kDomeBase + 6.2f, 0}, {0.36f, 0.38f, 0.4f}, 0.9f, false});  // daylight through the oculus
  s.ambient = {0.012f, 0.011f, 0.01f};
  s.fogColour = {0.05f, 0.04f, 0.03f};
  s.fogDensity = 0.015f;
  s.exposure = 0.36f;
  if (fires != nullptr) fires->boxes = flames;
  return s;
}

// ---- The passage from the chamber's door to the hall ------------------------------------------------------
// A barrel vault over walls of small blocks from the door (z 7.2) to the hall's opening (z 16.4); beyond it a
// glimpse of the hall, laid out as the hall is (pillars at x = +-5 every 4 m, its far door 24 m on).

constexpr float kPassageEndZ = 16.4f;
constexpr Box3 kOpening{{-1.2f, 0, 16.2f}, {1.2f, 3.0f, 16.4f}};
constexpr Box3 kDoorBack{{-1.1f, 0, 7.2f}, {1.1f, kDoorTop, 7.4f}};

Scene CorridorScene(ChamberFires* fires = nullptr) {
  Scene s;
  Material paving = Mat(Pattern::Paving, 0x8A8070, 0.55f);
  paving.bump = 0.8f;
  const int floor = s.AddMaterial(paving);
  Material worn = Mat(Pattern::Paving, 0x5C5448, 0.55f, 0.25f);  // the path down the middle, trodden smooth
  worn.bump = 0.25f;
  const int path = s.AddMaterial(worn);
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xA09078, 0.82f));
  const int vault = s.AddMaterial(Mat(Pattern::Blocks, 0x948670, 0.7f));
  const int lime = s.AddMaterial(Mat(Pattern::Stone, 0xB8A88A, 0.45f));
  const int kerb = s.AddMaterial(Mat(Pattern::Stone, 0x6A6256, 0.6f));
  const int recess = s.AddMaterial(Mat(Pattern::Plaster, 0x3A2E26, 0.6f));
  const int planks = s.AddMaterial(Mat(Pattern::Wood, 0x4A3020, 0.45f));
  const int ledge = s.AddMaterial(Mat(Pattern::Wood, 0x5A3A22, 0.5f));
  const int wood = s.AddMaterial(Mat(Pattern::Wood, 0x6E4A2A, 0.7f));
  const int iron = s.AddMaterial(Mat(Pattern::Metal, 0x3C3D40, 0.3f, 0.4f));
  Material terracotta = Mat(Pattern::Ceramic, 0xA45C3C, 0.35f, 0.15f);
  terracotta.colour2 = {0.18f, 0.12f, 0.09f};
  const int pot = s.AddMaterial(terracotta);
  Material burlap = Mat(Pattern::Cloth, 0x9A845E, 20.0f);
  burlap.colour2 = burlap.colour;
  const int sack = s.AddMaterial(burlap);
  const int flame = FlameMaterial(s, 7.0f);
  const int hallFloor = s.AddMaterial(Mat(Pattern::Tiles, 0xB4A68C, 1.2f));
  const int hallWall = s.AddMaterial(Mat(Pattern::Blocks, 0xC4B294, 1.3f));
  const int hallStone = s.AddMaterial(Mat(Pattern::Stone, 0xD0C2A4, 0.8f));
  const int hallCeiling = s.AddMaterial(Mat(Pattern::Plaster, 0xA89A84, 1.5f));
  const int hallDoor = s.AddMaterial(Mat(Pattern::Metal, 0x4A3A2C, 0.5f, 0.4f));
  const int bronze = s.AddMaterial(Mat(Pattern::Bronze, 0x9A6A2A, 0.4f, 0.8f));
  std::vector<Box3> flames;

  // The floor: flagstones, darker and smoother along the middle where feet have gone.
  s.Plane(0, floor);
  s.Box({-0.55f, 0, 7.2f}, {0.55f, 0.004f, kPassageEndZ}, path);
  // The walls on kerbs, the vault springing from them: a segment of a circle of 2 m, 3.2 m high at the crown.
  for (float x : {-2.0f, 1.6f}) s.Box({x, 0, 7.0f}, {x + 0.4f, 2.4f, kPassageEndZ + 0.1f}, wall);
  for (float x : {-1.6f, 1.45f}) s.Box({x, 0, 7.2f}, {x + 0.15f, 0.26f, kPassageEndZ}, kerb);
  const int barrel = s.Cylinder({0, 1.2f, kPassageEndZ}, 2.0f, kPassageEndZ - 7.2f, vault, 0, true);
  s.Turn(barrel, {0, 1.2f, kPassageEndZ}, 0, kPi / 2);        // along the passage, from its end back to the door
  s.objects[static_cast<size_t>(barrel)].castsShadow = true;  // keeps the hall's sun out
  // Transverse ribs on wall strips, every 2.3 m.
  for (float z : {8.9f, 11.2f, 13.5f, 15.8f}) {
    const int rib = s.Cylinder({0, 1.2f, z + 0.18f}, 1.9f, 0.36f, lime, 0, true);
    s.Turn(rib, {0, 1.2f, z + 0.18f}, 0, kPi / 2);
    for (float x : {-1.6f, 1.5f}) s.Box({x, 0.26f, z - 0.18f}, {x + 0.1f, 2.3f, z + 0.18f}, lime);
  }
  // The far end: the opening into the hall between jambs, under a lintel.
  for (float x : {-2.0f, 1.2f}) s.Box({x, 0, kPassageEndZ - 0.2f}, {x + 0.8f, 3.0f, kPassageEndZ + 0.1f}, lime, 6);
  s.Box({-2.0f, 3.0f, kPassageEndZ - 0.2f}, {2.0f, 3.6f, kPassageEndZ + 0.1f}, lime, 6);
  s.Box({-1.35f, 0, kPassageEndZ - 0.26f}, {1.35f, 0.06f, kPassageEndZ + 0.1f}, kerb, 6);  // the sill
  // The near end: the keypad door's back in a plain stone wall: planks held by two ledges and a brace between them,
  // hung on iron straps on the side away from the lock.
  s.Box({-2.0f, 0, 6.9f}, {2.0f, 3.6f, 7.2f}, wall);
  for (int i = 0; i < 5; ++i) {
    const float x0 = -1.1f + 0.44f * static_cast<float>(i);
    s.Box({x0 + 0.006f, 0, 7.2f}, {x0 + 0.434f, kDoorTop, 7.3f - 0.01f * static_cast<float>(i % 2)}, planks, 2);
  }
  for (float y : {0.3f, 2.2f}) s.Box({-1.0f, y, 7.3f}, {1.0f, y + 0.2f, 7.36f}, ledge, 2);
  const float rise = 1.7f, run = 1.7f, brace = std::sqrt(rise * rise + run * run);
  const V3 mid{0, 0.5f + rise / 2, 7.33f};
  s.Turn(s.Box(mid - V3{0.08f, brace / 2, 0.03f}, mid + V3{0.08f, brace / 2, 0.03f}, ledge, 2), mid, 0, 0,
         -std::atan2(run, rise));
  for (float y : {0.4f, 2.3f}) {
    s.Box({-1.08f, y - 0.04f, 7.36f}, {-0.1f, y + 0.04f, 7.375f}, iron, 2);  // the hinges' straps
    for (float x : {-0.35f, -0.75f}) s.Sphere({x, y, 7.375f}, 0.022f, iron, 2);
  }
  s.Box({0.75f, 1.25f, 7.3f}, {0.95f, 1.31f, 7.4f}, iron, 2);  // a handle to pull it by
  for (float x : {-1.3f, 1.1f}) s.Box({x, 0, 7.2f}, {x + 0.2f, kDoorTop + 0.1f, 7.36f}, lime, 2);
  s.Box({-1.3f, kDoorTop, 7.2f}, {1.3f, kDoorTop + 0.3f, 7.36f}, lime, 2);
  // Lamps on iron brackets, a niche with a pot, a bench, stores by the end.
  for (const V3 w : {V3{1.6f, 2.0f, 10.3f}, V3{-1.6f, 2.0f, 13.0f}})
    flames.push_back(WallTorch(s, w, w.x > 0 ? -kPi / 2 : kPi / 2, iron, wood, flame, 0.8f));
  const Placer niche{s, {1.6f, 0, 14.65f}, -kPi / 2};
  niche.Box({-0.4f, 0.85f, -0.04f}, {0.4f, 1.8f, 0.03f}, recess);
  for (float x : {-0.55f, 0.4f}) niche.Box({x, 0.75f, -0.04f}, {x + 0.15f, 1.95f, 0.08f}, lime);
  niche.Box({-0.55f, 1.8f, -0.04f}, {0.55f, 1.95f, 0.08f}, lime);
  niche.Box({-0.6f, 0.75f, -0.04f}, {0.6f, 0.85f, 0.2f}, lime);
  Amphora(s, niche.At({0, 0.85f, 0.08f}), -kPi / 2, pot, 0.6f);
  Bench(s, {1.22f, 0, 9.6f}, -kPi / 2, wood, 1.4f);
  Crate(s, {-1.2f, 0, 15.1f}, kPi / 2 + 0.15f, wood, {0.55f, 0.5f, 0.5f});
  Sack(s, {-1.18f, 0, 11.9f}, 0.8f, sack, 0.9f);
  Pot(s, {1.22f, 0, 16.0f}, pot, 0.18f);

  // The hall beyond: a tiled floor, pillars, pale walls, the great door at the far end, in sunlight.
  constexpr float kHall = kPassageEndZ;  // the hall's z = 0
  s.Box({-8, 0, kHall}, {8, 7.5f, kHall + 24}, hallWall, 0, true);
  s.Box({-8, -0.01f, kHall}, {8, 0.004f, kHall + 24}, hallFloor);
  // Its ceiling lets the sun through, as the hall's own does: the hall stands sunlit through its high windows.
  s.objects.push_back({Shape::Box, {-8, 7.4f, kHall}, {8, 7.5f, kHall + 24}, hallCeiling, false, 0, false});
  for (float x : {-5.0f, 5.0f})
    for (float z : {4.0f, 8.0f, 12.0f, 16.0f, 20.0f}) {
      s.Cylinder({x, 0, kHall + z}, 0.5f, 0.4f, hallStone);
      s.Cylinder({x, 0.4f, kHall + z}, 0.42f, 7.1f, hallStone);
    }
  for (float x : {-2.3f, 1.8f}) s.Box({x, 0, kHall + 23.6f}, {x + 0.5f, 5.2f, kHall + 24}, hallStone);
  s.Box({-2.3f, 4.6f, kHall + 23.6f}, {2.3f, 5.2f, kHall + 24}, hallStone);
  s.Box({-1.8f, 0, kHall + 23.5f}, {1.8f, 4.6f, kHall + 23.7f}, hallDoor);
  for (int k = 0; k < 3; ++k) s.Sphere({-1.0f + static_cast<float>(k), 3.9f, kHall + 23.5f}, 0.26f, bronze);
  for (Light& l : s.lights) l.colour = l.colour * 3.2f, l.falloff = 0.9f;  // the lamps' pools, as in the chamber
  s.lights.push_back({{-0.5f, 0.62f, -0.35f}, {1.9f, 1.8f, 1.55f}, 0.012f, true});  // the sun in the hall
  s.lights.push_back({{0, 6.0f, kHall + 12.0f}, {1.6f, 1.55f, 1.4f}, 1.5f, false});
  s.lights.push_back({{0, 2.4f, kPassageEndZ - 0.6f}, {0.7f, 0.65f, 0.55f}, 0.6f, false});  // the hall's glow
  s.ambient = {0.012f, 0.011f, 0.01f};
  s.exposure = 0.42f;
  if (fires != nullptr) fires->boxes = flames;
  return s;
}

}  // namespace

bool AncientRoom(Builder& b) {
  ChamberDecals decals{TextBlock(900, 820,
                                 {"THE CIRCLE KEEPS", "ITS MEASURE", "", "three  one  four  one", "five  nine  two", "",
                                  "speak it to the door"},
                                 64, velmora::kSerifBoldFont),
                       Emblem()};
  LocationPlan loc{"AncientRoom.X", "chamber.wav", {}};
  bool ok = true;
  ChamberFires fires;
  const Scene chamber = ChamberScene(decals, &fires);
  // Every flame a panorama of the chamber shows, flickering; `node` names their frames.
  auto flicker = [&](NodePlan& n, const Camera& cam, const std::string& node) {
    for (size_t k = 0; k < fires.boxes.size(); ++k)
      ok &= AddRenderedFlames(b, n, chamber, cam, fires.boxes[k],
                              "chamber_fire_" + node + "_" + std::to_string(k + 1) + ".dds");
  };
  // The start view (512) faces the door, and so does the door's node; the passage's fixed view (1019, where the
  // keypad's door opens) looks down the passage.
  const Camera middle = Around({0, 1.6f, 0}, 512), atDoor = Around({0, 1.6f, 2.2f}, 512);
  const Camera passage = Around({0, 1.6f, 9.4f}, 1019), passageEnd = PassageEndCamera();

  {  // 7: the middle of the chamber, where the player wakes facing the door
    NodePlan n{"chamber_7.jpg", 7, NodeType::Panorama, {}, {}};
    AddHotspots(n, middle, kKeypad, Go(1, Facing(atDoor, 0)));
    AddHotspots(n, middle, kDoor, Go(1, Facing(atDoor, 0)));
    AddHotspots(n, middle, kTablet, Go(5, 512));
    AddHotspots(n, middle, kPegTable, Go(4, 512));
    flicker(n, middle, "7");
    ok &= b.Picture(n.panorama, chamber, middle);
    loc.nodes.push_back(n);
  }
  {  // 1: before the door, keypad at hand
    NodePlan n{"chamber_1.jpg", 1, NodeType::Panorama, {}, {}};
    AddHotspots(n, atDoor, kKeypad, Go(2, 512, ""));
    HotspotPlan door = Go(3, 1019, "creak.wav");
    door.passDelay = 1200;  // the old door takes a moment
    door.failSound = assets::kLockedSound;
    door.failNode = 1;
    door.rules.push_back(IfFlag(kDialSolved, 1));
    AddHotspots(n, atDoor, kDoorLeaf, door);
    AddBackArea(n, atDoor, kPi, 25, Go(7, Facing(middle, kPi)));
    // Turning back towards the sides of the chamber from the door: the lower corners of the view facing it.
    const int c = static_cast<int>(Facing(atDoor, 0));
    HotspotPlan west = Go(7, Facing(middle, -kPi / 2)), east = Go(7, Facing(middle, kPi / 2));
    west.cursor = 1, east.cursor = 2;
    west.left = c - 472, west.right = c - 252, west.top = 520, west.bottom = kFullHeight - 1;
    east.left = c + 252, east.right = c + 472, east.top = 520, east.bottom = kFullHeight - 1;
    n.hotspots.push_back(west);
    n.hotspots.push_back(east);
    flicker(n, atDoor, "1");
    ok &= b.Picture(n.panorama, chamber, atDoor);
    loc.nodes.push_back(n);
  }
  {  // 5: close to the tablet
    Camera cam{{3.25f, 1.85f, 0}, kPi / 2, 2048, 512, true, 56.0f, -0.02f};
    NodePlan n{"chamber_5_tablet.jpg", 5, NodeType::Fixed, {}, {}};
    AddBottomBand(n, Go(7, Facing(middle, kPi / 2)));
    ok &= b.Picture(n.panorama, chamber, cam);
    loc.nodes.push_back(n);
  }
  {  // 2: the keypad
    NodePlan n{"chamber_2_keypad.jpg", 2, NodeType::Dial, {}, {}};
    AddBottomBand(n, Go(1, Facing(atDoor, 0), ""));
    ok &= b.Board(n.panorama, DialBoard);
    loc.nodes.push_back(n);
  }
  {  // 4: the peg board
    NodePlan n{"chamber_4_pegs.jpg", 4, NodeType::Pegs, {}, {}};
    HotspotPlan back = Go(7, Facing(middle, -kPi / 2), "");
    back.cursor = kBackwards;
    AddBottomBand(n, back, 716);                                        // the lowest holes take clicks down to row 714
    back.left = 0, back.right = 100, back.top = 90, back.bottom = 769;  // below the menu row
    n.hotspots.push_back(back);
    back.left = 896, back.right = 1024;
    n.hotspots.push_back(back);
    ok &= b.Board(n.panorama, PegBoard);
    loc.nodes.push_back(n);
  }
  ChamberFires lamps;
  const Scene corridor = CorridorScene(&lamps);
  const Box3 opening = kOpening;
  auto flickerLamps = [&](NodePlan& n, const Camera& cam, const std::string& node, bool write) {
    for (size_t k = 0; k < lamps.boxes.size(); ++k)
      ok &= AddRenderedFlames(b, n, corridor, cam, lamps.boxes[k],
                              "passage_lamp_" + node + "_" + std::to_string(k + 1) + ".dds", write);
  };
  {  // 3: beyond the door, a passage towards daylight
    NodePlan n{"passage_3.jpg", 3, NodeType::Panorama, {}, {}};
    // The passage's end comes in two copies: one leads into the hall of no fire or one, the other into the hall of
    // two or three (a hotspot tells two cases apart, so four take two steps).
    HotspotPlan on = Go(kPassageEndLate, Facing(passageEnd, 0));
    on.failNode = kPassageEnd;
    on.rules.push_back(IfFlag(velmora::story::kFireLit[1], 1));
    AddHotspots(n, passage, opening, on);
    HotspotPlan back = Go(1, Facing(atDoor, kPi), "creak.wav");
    back.cursor = kBackwards;
    AddHotspots(n, passage, kDoorBack, back);
    flickerLamps(n, passage, "3", true);
    ok &= b.Picture(n.panorama, corridor, passage);
    loc.nodes.push_back(n);
  }
  const Camera hall = HallEntranceCamera();
  for (const uint32_t id : {kPassageEnd, kPassageEndLate}) {  // 8, 9: the end of the passage, the hall's light ahead
    NodePlan n{"passage_8.jpg", id, NodeType::Panorama, {}, {}};
    const int early = id == kPassageEnd ? 0 : 2;
    HotspotPlan into = Fade(HallFile(early + 1).c_str(), 1, Facing(hall, 0));
    into.failFile = HallFile(early);
    into.rules.push_back(IfFlag(velmora::story::kFireLit[early], 1));
    AddHotspots(n, passageEnd, opening, into);
    AddBackArea(n, passageEnd, kPi, 25, Go(3, Facing(passage, kPi)));
    flickerLamps(n, passageEnd, "8", id == kPassageEnd);  // the two copies share the picture and its frames
    if (id == kPassageEnd) ok &= b.Picture(n.panorama, corridor, passageEnd);
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

}  // namespace world
