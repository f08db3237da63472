// The furniture library: every prop, whichever way it faces, rests on the floor (or hangs on the wall) with each of
// its parts joined to the rest, none floating.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Props.h"

namespace world {
namespace {

// The bounds start inside out, so the first point sets both corners. An Extent that never gets a
// point stays that way: Touch finds it apart from everything, and its distance from the floor or
// wall stays 1e9.
struct Extent {
  V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  // Kept beside the box because a wall may face a slanting way, such as yaw 0.6, where the box's
  // corners stand further out than the part itself does.
  std::vector<V3> points;
  void Add(V3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    points.push_back(p);
  }
};

// Where an object's surface lies in the world: its corners, or points round its rims, as it was turned.
Extent Bounds(const Object& o) {
  Extent e;
  auto add = [&](V3 p) {
    // The rotation is stored row by row and acts on the offset from the pivot, so the pivot itself
    // stays put.
    if (o.turned) {
      const V3 d = p - o.pivot;
      p = o.pivot + V3{o.rot[0] * d.x + o.rot[1] * d.y + o.rot[2] * d.z,
                       o.rot[3] * d.x + o.rot[4] * d.y + o.rot[5] * d.z,
                       o.rot[6] * d.x + o.rot[7] * d.y + o.rot[8] * d.z};
    }
    e.Add(p);
  };
  // Steps of 11.25 degrees hit the four axis directions, so an unturned rim gets its full width. A
  // turned rim may fall short by up to 0.5% of its radius, 2.4 mm for half a metre.
  constexpr int kRound = 32;
  switch (o.shape) {
    case Shape::Box:
      // The three bits of i pick a side on each axis: i = 5 gives b.x, a.y, b.z.
      for (int i = 0; i < 8; ++i) add({i & 1 ? o.b.x : o.a.x, i & 2 ? o.b.y : o.a.y, i & 4 ? o.b.z : o.a.z});
      break;
    case Shape::Cylinder:
    case Shape::Cone:
      for (int i = 0; i < kRound; ++i) {
        const float a = static_cast<float>(i) * 2 * kPi / kRound, c = std::cos(a), s = std::sin(a);
        // A cone carries its own top radius in b.z; a cylinder has b.x at both ends.
        const float top = o.shape == Shape::Cone ? o.b.z : o.b.x;
        add(o.a + V3{o.b.x * c, 0, o.b.x * s});
        add(o.a + V3{top * c, o.b.y, top * s});
      }
      break;
    case Shape::Sphere:
    case Shape::Ellipsoid: {
      const V3 r = o.shape == Shape::Sphere ? V3{o.b.x, o.b.x, o.b.x} : o.b;
      // The count includes both ends, so the top and bottom poles are points too; a ball's lowest
      // point decides whether it rests on the floor.
      for (int i = 0; i <= kRound / 2; ++i)
        for (int j = 0; j < kRound; ++j) {
          const float u = static_cast<float>(i) * kPi / (kRound / 2), v = static_cast<float>(j) * 2 * kPi / kRound;
          add(o.a + V3{r.x * std::sin(u) * std::cos(v), r.y * std::cos(u), r.z * std::sin(u) * std::sin(v)});
        }
      break;
    }
    // A plane has no end to measure, so it adds no points.
    case Shape::Plane: break;
  }
  return e;
}

// Compares bounds along the world's axes, not surfaces, and allows a centimetre on each axis: a
// top starting at 0.705 touches a leg ending at 0.70, one starting at 0.72 does not.
bool Touch(const Extent& a, const Extent& b) {
  constexpr float kGap = 0.01f;
  return a.lo.x <= b.hi.x + kGap && b.lo.x <= a.hi.x + kGap && a.lo.y <= b.hi.y + kGap && b.lo.y <= a.hi.y + kGap &&
         a.lo.z <= b.hi.z + kGap && b.lo.z <= a.hi.z + kGap;
}

// Gives the props' differing signatures one shape: scene, foot, yaw and a single material, which
// stands in for each material a prop asks for, since only geometry is judged.
struct PropCase {
  const char* name;
  bool onWall;  // hangs on a wall facing the way it looks, rather than standing on the floor
  std::function<void(Scene&, V3, float, int)> add;
};

TEST(PropsTest, EachPropRestsWhereItIsPutWithNoPartFloating) {
  const PropCase props[] = {
      {"table", false, [](Scene& s, V3 f, float y, int m) { Table(s, f, y, m); }},
      {"bench", false, [](Scene& s, V3 f, float y, int m) { Bench(s, f, y, m); }},
      {"stool", false, [](Scene& s, V3 f, float y, int m) { Stool(s, f, y, m); }},
      {"chest", false, [](Scene& s, V3 f, float y, int m) { Chest(s, f, y, m, m); }},
      {"barrel", false, [](Scene& s, V3 f, float y, int m) { Barrel(s, f, y, m, m); }},
      {"lying barrel", false, [](Scene& s, V3 f, float y, int m) { Barrel(s, f, y, m, m, true); }},
      {"crate", false, [](Scene& s, V3 f, float y, int m) { Crate(s, f, y, m); }},
      {"amphora", false, [](Scene& s, V3 f, float y, int m) { Amphora(s, f, y, m); }},
      {"pot", false, [](Scene& s, V3 f, float, int m) { Pot(s, f, m); }},
      {"urn", false, [](Scene& s, V3 f, float y, int m) { Urn(s, f, y, m, m); }},
      {"statue", false, [](Scene& s, V3 f, float y, int m) { Statue(s, f, y, m); }},
      {"sack", false, [](Scene& s, V3 f, float y, int m) { Sack(s, f, y, m); }},
      {"candle stand", false, [](Scene& s, V3 f, float, int m) { CandleStand(s, f, m, m, FlameMaterial(s)); }},
      {"candle", false, [](Scene& s, V3 f, float, int m) { Candle(s, f, m, m, FlameMaterial(s)); }},
      {"brazier", false, [](Scene& s, V3 f, float, int m) { Brazier(s, f, m, m, FlameMaterial(s)); }},
      {"shelf", false, [](Scene& s, V3 f, float y, int m) { Shelf(s, f, y, m, &m, 1); }},
      {"rug", false, [](Scene& s, V3 f, float y, int m) { Rug(s, f, y, m, m); }},
      {"wall torch", true, [](Scene& s, V3 f, float y, int m) { WallTorch(s, f, y, m, m, FlameMaterial(s)); }},
      {"banner", true, [](Scene& s, V3 f, float y, int m) { Banner(s, f, y, m, m); }},
  };
  // Away from the origin in x and z, so that a part placed without regard to the foot shows up as
  // adrift.
  const V3 foot{1.5f, 0, -2.0f};
  for (const PropCase& p : props)
    for (const float yaw : {0.0f, 0.6f, kPi / 2, kPi}) {
      SCOPED_TRACE(std::string(p.name) + " facing " + std::to_string(yaw));
      Scene s;
      p.add(s, p.onWall ? foot + V3{0, 2, 0} : foot, yaw, s.AddMaterial(Mat(Pattern::Plain, 0x808080)));
      ASSERT_FALSE(s.objects.empty());
      // How far each point stands from what holds the prop up: above the floor, or out from the wall.
      const V3 out{std::sin(yaw), 0, std::cos(yaw)};
      auto from = [&](const Extent& e) {
        float least = 1e9f;
        // The wall passes through the foot, and out has length one, so the product is metres from
        // the wall whatever the height. At yaw 0 a point at z = -1.9 is 0.1 out.
        for (const V3 q : e.points) least = std::min(least, p.onWall ? Dot(q - foot, out) : q.y - foot.y);
        return least;
      };
      std::vector<Extent> parts;
      float lowest = 1e9f;
      for (const Object& o : s.objects) {
        parts.push_back(Bounds(o));
        lowest = std::min(lowest, from(parts.back()));
      }
      EXPECT_NEAR(lowest, 0.0f, 0.012f) << "it should rest on what holds it, neither sunk in nor floating";
      // Every part is held: by the floor or wall itself, or by touching a part that is.
      std::vector<bool> held(parts.size());
      // A part sunk below the floor also counts as held here; the check on the lowest point is
      // what catches it.
      for (size_t i = 0; i < parts.size(); ++i) held[i] = from(parts[i]) < 0.012f;
      // Repeats because a part may come before the one that holds it: with cup, top, leg in that
      // order, the first pass holds the top and the second the cup. Parts never lose their hold,
      // so the loop ends.
      for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < parts.size(); ++i)
          for (size_t j = 0; j < parts.size() && !held[i]; ++j)
            if (held[j] && Touch(parts[i], parts[j])) held[i] = grew = true;
      }
      // Two parts that touch only each other are never reached from the floor or wall, so both are
      // reported.
      for (size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(held[i]) << "part " << i << " floats";
    }
}

}  // namespace
}  // namespace world
