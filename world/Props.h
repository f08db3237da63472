#pragma once
// Furniture for the world's places, each a handful of objects added to a scene.
//
// Every prop stands at `foot` (the point on the floor under its middle, or on the wall face for the wall-hung ones)
// and faces `yaw` (radians, as the cameras': 0 faces +z, kPi / 2 faces +x). A wall-hung prop's back lies on the wall
// and it juts out along `yaw`, so a torch on a wall facing -z takes yaw kPi. Materials come from the caller, except
// a pot's dark mouth; the flame-bearing props add a warm light above their flame and return the flame's box for
// AddRenderedFlames.
//
//   Table        a plank top on four legs with an apron; returns the middle of its top
//   Bench        a seat on two slab legs with a stretcher
//   Stool        a round seat on three splayed legs
//   Chest        a box with a rounded lid, metal bands and a lock plate
//   Barrel       two staved halves with four iron hoops, standing or lying on its side
//   Crate        a box of boards with corner battens and rims
//   Amphora      a tall jar: foot, ellipsoid body, neck, rim and two handles
//   Pot          a squat jar with a rim and a dark mouth
//   Urn          a vessel on a stone plinth; returns the plinth's top
//   Statue       a robed figure on a base (for niches)
//   Sack         a slumped bag tied at the neck
//   CandleStand  a tall iron stand with a candle burning on its pan
//   Candle       a candle in a dish, for tables and shelves
//   WallTorch    an iron wall bracket holding a torch whose cup burns
//   Brazier      a bowl of fire on three legs
//   Shelf        a standing open bookcase with runs of books
//   Rug          a woven rug with a border, lying on the floor
//   Banner       a cloth hanging from an iron rod on the wall, banded, with an optional picture on it
#include <cmath>

#include "Places.h"

namespace world {

// Shapes described in a frame of their own and placed in the world: x across, y up, z out of the front (towards
// `yaw`), about `foot`. The props use it; so may any place for its own furniture.
struct Placer {
  Scene& s;
  V3 foot;
  float yaw;
  float c = std::cos(yaw), sn = std::sin(yaw);
  // A yaw along an axis lets boxes stay unturned (cheaper to trace, tighter bounds).
  bool square = std::fabs(c * sn) < 1e-4f;

  V3 At(V3 l) const { return foot + Dir(l); }
  V3 Dir(V3 l) const { return V3{l.x * c + l.z * sn, l.y, -l.x * sn + l.z * c}; }
  int Box(V3 lo, V3 hi, int mat) const;
  // A box turned about its own middle: `pitch` tips its +z end up, `roll` leans its top towards -x.
  int TiltedBox(V3 centre, V3 half, float pitch, float roll, int mat) const;
  int Cylinder(V3 base, float r, float h, int mat) const { return s.Cylinder(At(base), r, h, mat); }
  int Cone(V3 base, float r, float h, float top, int mat) const { return s.Cone(At(base), r, h, top, mat); }
  // A cylinder from `base` along the frame's x, `h` long.
  int Across(V3 base, float r, float h, int mat) const;
  // A cylinder from `base` along the frame's z (out of the front), `h` long: a disc on a wall.
  int Out(V3 base, float r, float h, int mat) const;
  // Object `index` (standing at `base`) leaning by `pitch` towards the front (z) and `roll` towards x.
  int Leaning(int index, V3 base, float pitch, float roll) const { return s.Turn(index, At(base), yaw, -pitch, -roll); }
  int Ellipsoid(V3 centre, V3 radii, int mat) const;
};

// A Pattern::Flame material: `strength` is how bright the fire burns.
int FlameMaterial(Scene& s, float strength = 3.0f);

V3 Table(Scene& s, V3 foot, float yaw, int wood, float width = 1.4f, float depth = 0.8f, float height = 0.78f);
void Bench(Scene& s, V3 foot, float yaw, int wood, float length = 1.5f);
void Stool(Scene& s, V3 foot, float yaw, int wood);
void Chest(Scene& s, V3 foot, float yaw, int wood, int bands, float width = 0.9f, float depth = 0.5f,
           float height = 0.42f);
void Barrel(Scene& s, V3 foot, float yaw, int wood, int iron, bool lying = false);
void Crate(Scene& s, V3 foot, float yaw, int wood, V3 size = {0.6f, 0.55f, 0.6f});
void Amphora(Scene& s, V3 foot, float yaw, int ceramic, float height = 0.75f);
void Pot(Scene& s, V3 foot, int ceramic, float radius = 0.2f);
V3 Urn(Scene& s, V3 foot, float yaw, int stone, int vessel, float plinthHeight = 0.9f);
void Statue(Scene& s, V3 foot, float yaw, int stone, float height = 1.6f);
void Sack(Scene& s, V3 foot, float yaw, int cloth, float size = 1.0f);

// The flame props: `light` scales the warm light above the flame (0 for none).
Box3 CandleStand(Scene& s, V3 foot, int iron, int wax, int flame, float light = 0.5f);
Box3 Candle(Scene& s, V3 foot, int holder, int wax, int flame, float light = 0.3f);
// `wall` is the point on the wall face behind the bracket, about shoulder height; the flame burns 0.3 m above it.
Box3 WallTorch(Scene& s, V3 wall, float yaw, int iron, int wood, int flame, float light = 1.0f);
Box3 Brazier(Scene& s, V3 foot, int metal, int coals, int flame, float light = 1.0f);

// `books` holds `bookCount` materials (at least one) the runs of books take in turn.
void Shelf(Scene& s, V3 foot, float yaw, int wood, const int* books, int bookCount, float width = 1.1f,
           float height = 1.8f);
void Rug(Scene& s, V3 centre, float yaw, int field, int border, float width = 2.0f, float depth = 1.3f);
// `rod` is the point on the wall face behind the middle of the rod. With a `decal` (and a yaw along an axis) the
// picture is laid on the banner's upper part in `ink`.
void Banner(Scene& s, V3 rod, float yaw, int cloth, int iron, float width = 0.8f, float height = 1.8f,
            const velmora::PixelBuffer* decal = nullptr, V3 ink = {0.85f, 0.7f, 0.3f});

}  // namespace world
