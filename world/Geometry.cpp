// The shapes of a scene: building them, intersecting rays with them and their distance fields.
#include <algorithm>

#include "RenderMath.h"

namespace world {

using namespace detail;

// The result is the shape's index in `objects`, which Turn takes; the builders here only append,
// so earlier indices keep their meaning. No component of `min` may exceed that of `max`, or the
// slab tests and half extents go wrong. With `inside` the box is a room, met from within.
int Scene::Box(V3 min, V3 max, int mat, int id, bool inside) {
  objects.push_back({Shape::Box, min, max, mat, inside, id, !inside});
  return static_cast<int>(objects.size()) - 1;
}
// `base` is the centre of the lower end and the axis runs up along y; leaning or lying cylinders
// come from Turn.
int Scene::Cylinder(V3 base, float radius, float height, int mat, int id, bool inside) {
  objects.push_back({Shape::Cylinder, base, {radius, height, radius}, mat, inside, id, !inside});
  return static_cast<int>(objects.size()) - 1;
}
// The three numbers travel in `b` as base radius, height and top radius. The height must be above
// zero: IntersectCone divides by it and tells the top disc from the base by it.
int Scene::Cone(V3 base, float radius, float height, float topRadius, int mat, int id) {
  objects.push_back({Shape::Cone, base, {radius, height, topRadius}, mat, false, id, true});
  return static_cast<int>(objects.size()) - 1;
}
// With `inside` this is a dome rather than a full sphere: both the ray test and Sdf leave out the
// half below the centre.
int Scene::Sphere(V3 centre, float radius, int mat, int id, bool inside) {
  objects.push_back({Shape::Sphere, centre, {radius, 0, 0}, mat, inside, id, !inside});
  return static_cast<int>(objects.size()) - 1;
}
int Scene::Plane(float height, int mat, int id) {
  objects.push_back({Shape::Plane, {0, height, 0}, {}, mat, false, id, false});
  return static_cast<int>(objects.size()) - 1;
}
// Each radius must be above zero, as the ray test and Sdf divide by all three.
int Scene::Ellipsoid(V3 centre, V3 radii, int mat, int id) {
  objects.push_back({Shape::Ellipsoid, centre, radii, mat, false, id, true});
  return static_cast<int>(objects.size()) - 1;
}

// Roll is applied first, then pitch, then yaw, all in radians. The pitch is negated, so a positive
// one tips the top of an upright shape towards -z; a positive roll tips it towards -x, and a
// positive yaw swings +z towards +x.
int Scene::Turn(int index, V3 pivot, float yaw, float pitch, float roll) {
  Object& o = objects[static_cast<size_t>(index)];
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(-pitch), sp = std::sin(-pitch), cr = std::cos(roll),
              sr = std::sin(roll);
  const float ry[9] = {cy, 0, sy, 0, 1, 0, -sy, 0, cy};
  const float rx[9] = {1, 0, 0, 0, cp, -sp, 0, sp, cp};
  const float rz[9] = {cr, -sr, 0, sr, cr, 0, 0, 0, 1};
  // Row-major product a * b. `out` must not overlap either input, since it is written while they
  // are still being read; that is why the object's old rotation is copied before it is replaced.
  auto mul = [](const float* a, const float* b, float* out) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  };
  float yx[9], turn[9];
  mul(ry, rx, yx);
  mul(yx, rz, turn);
  // Turning a turned object turns it further about the new pivot.
  float before[9];
  std::copy(o.rot, o.rot + 9, before);
  mul(turn, before, o.rot);
  if (o.turned) {
    // The old pivot moves with the turn; the shape stays described about it.
    const V3 d = o.pivot - pivot;
    o.pivot = pivot + V3{turn[0] * d.x + turn[1] * d.y + turn[2] * d.z, turn[3] * d.x + turn[4] * d.y + turn[5] * d.z,
                         turn[6] * d.x + turn[7] * d.y + turn[8] * d.z};
  } else {
    o.pivot = pivot;
  }
  o.turned = true;
  return index;
}

namespace detail {

// Keeps the latest entry into and the earliest exit from the three pairs of faces. Like the other
// tests here, it changes `h` only for a hit nearer than both `tmax` and `h.t`, so one Hit passed
// over many objects ends with the nearest. The caller has to set `h.t` beforehand.
bool IntersectBox(const Object& o, const Ray& r, float tmax, Hit& h) {
  float t0 = -kInf, t1 = kInf;
  int axis0 = 0, axis1 = 0;
  // The components are read as an array from here on, so x, y and z must stay consecutive in V3.
  const float* ro = &r.o.x;
  const float* rd = &r.d.x;
  const float* mn = &o.a.x;
  const float* mx = &o.b.x;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces would divide by nearly zero. It either stays between them all
    // along, and sets no limit, or misses the box.
    if (std::fabs(rd[i]) < 1e-9f) {
      if (ro[i] < mn[i] || ro[i] > mx[i]) return false;
      continue;
    }
    float ta = (mn[i] - ro[i]) / rd[i], tb = (mx[i] - ro[i]) / rd[i];
    if (ta > tb) std::swap(ta, tb);
    if (ta > t0) t0 = ta, axis0 = i;
    if (tb < t1) t1 = tb, axis1 = i;
  }
  // The ray has left one pair of faces before entering another. With x spanning t 1 to 3 and y
  // spanning 4 to 6, t0 is 4 and t1 is 3: a miss.
  if (t0 > t1) return false;
  // A room answers with the wall where the ray leaves, so its near wall never hides what is
  // within.
  const float t = o.inside ? t1 : t0;
  const int axis = o.inside ? axis1 : axis0;
  // The small lower limit keeps a ray that starts on a surface from meeting that same surface
  // again through rounding.
  if (t <= 1e-4f || t >= tmax || t >= h.t) return false;
  V3 n{0, 0, 0};
  float* np = &n.x;
  np[axis] = rd[axis] > 0 ? -1.0f : 1.0f;  // facing the ray, whether it enters or, from inside, meets a wall
  h.t = t;
  h.n = n;
  return true;
}

bool IntersectCylinder(const Object& o, const Ray& r, float tmax, Hit& h) {
  const float rad = o.b.x, height = o.b.y;
  const float dx = r.o.x - o.a.x, dz = r.o.z - o.a.z;
  const float a = r.d.x * r.d.x + r.d.z * r.d.z;
  bool found = false;
  // A vertical ray never crosses the side and would divide by zero below; only the end discs can
  // stop it.
  if (a > 1e-9f) {
    const float b = 2 * (dx * r.d.x + dz * r.d.z), c = dx * dx + dz * dz - rad * rad;
    const float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const float s = std::sqrt(disc);
      const float roots[2] = {(-b - s) / (2 * a), (-b + s) / (2 * a)};
      for (float t : roots) {
        if (o.inside && t == roots[0] && c < 0) continue;  // inside: only the far wall
        if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
        const float y = r.o.y + t * r.d.y - o.a.y;
        // Too high or low at the first root does not end the search. For radius 1, height 2, a ray
        // from (-2, 3.5, 0) along (1, -1, 0) has roots 1 and 3: y is 2.5 at the first, 0.5 at the
        // second. The top disc, at t 1.5, then replaces that far wall.
        if (y < 0 || y > height) continue;
        const V3 p = r.o + r.d * t;
        V3 n = Norm(V3{p.x - o.a.x, 0, p.z - o.a.z});
        h.t = t;
        h.n = o.inside ? n * -1.0f : n;
        found = true;
        break;
      }
    }
  }
  // Only a solid cylinder has end discs; seen from inside it is a tube open at both ends.
  if (!o.inside && std::fabs(r.d.y) > 1e-9f) {
    for (float capY : {o.a.y, o.a.y + height}) {
      const float t = (capY - r.o.y) / r.d.y;
      if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
      const V3 p = r.o + r.d * t;
      const float ex = p.x - o.a.x, ez = p.z - o.a.z;
      if (ex * ex + ez * ez > rad * rad) continue;
      h.t = t;
      h.n = {0, capY > o.a.y ? 1.0f : -1.0f, 0};
      found = true;
    }
  }
  return found;
}

bool IntersectCone(const Object& o, const Ray& r, float tmax, Hit& h) {
  // A frustum sampled as a stack of cylinders would be slow; solve the quadric instead.
  const float r0 = o.b.x, height = o.b.y, r1 = o.b.z;
  // The change of radius per unit of height: negative where the cone narrows upwards.
  const float k = (r1 - r0) / height;
  const V3 p = r.o - o.a;
  // (px + t dx)^2 + (pz + t dz)^2 = (r0 + k (py + t dy))^2
  const float q = r0 + k * p.y;
  const float a = r.d.x * r.d.x + r.d.z * r.d.z - k * k * r.d.y * r.d.y;
  const float b = 2 * (p.x * r.d.x + p.z * r.d.z - q * k * r.d.y);
  const float c = p.x * p.x + p.z * p.z - q * q;
  bool found = false;
  if (std::fabs(a) > 1e-9f) {
    const float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const float s = std::sqrt(disc);
      float ts[2] = {(-b - s) / (2 * a), (-b + s) / (2 * a)};
      // For a ray steeper than the side `a` is negative, which reverses the two roots; the loop
      // needs the nearer one first because it stops at the first hit.
      if (ts[0] > ts[1]) std::swap(ts[0], ts[1]);
      for (float t : ts) {
        if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
        const V3 hp = p + r.d * t;
        if (hp.y < 0 || hp.y > height) continue;
        const float rr = r0 + k * hp.y;
        // The squared equation also holds on the mirrored cone beyond the tip, where the radius
        // would be negative.
        if (rr < 0) continue;
        h.t = t;
        // The slope tilts the normal: with k -0.5 and radius 1, a hit at x 1, z 0 gives (1, 0.5,
        // 0) before normalising, outwards and up.
        h.n = Norm(V3{hp.x, -k * rr, hp.z});
        found = true;
        break;
      }
    }
  }
  if (std::fabs(r.d.y) > 1e-9f) {
    const float caps[2][2] = {{0, r0}, {height, r1}};
    for (const auto& cap : caps) {
      const float t = (cap[0] - p.y) / r.d.y;
      if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
      const V3 hp = p + r.d * t;
      if (hp.x * hp.x + hp.z * hp.z > cap[1] * cap[1]) continue;
      h.t = t;
      h.n = {0, cap[0] > 0 ? 1.0f : -1.0f, 0};
      found = true;
    }
  }
  return found;
}

bool IntersectSphere(const Object& o, const Ray& r, float tmax, Hit& h) {
  const V3 oc = r.o - o.a;
  const float rad = o.b.x;
  // The quadratic is solved without its leading term, so the ray's direction must have length 1.
  // Turned objects keep to this, as a rotation preserves length.
  const float b = Dot(oc, r.d), c = Dot(oc, oc) - rad * rad;
  const float disc = b * b - c;
  if (disc < 0) return false;
  const float s = std::sqrt(disc);
  for (float t : {-b - s, -b + s}) {
    if (o.inside && c < 0 && t == -b - s) continue;
    if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
    const V3 p = r.o + r.d * t;
    if (o.inside && p.y < o.a.y) continue;  // a dome: the upper half only
    const V3 n = (p - o.a) * (1.0f / rad);
    h.t = t;
    h.n = o.inside ? n * -1.0f : n;
    return true;
  }
  return false;
}

bool IntersectEllipsoid(const Object& o, const Ray& r, float tmax, Hit& h) {
  // In the space where the ellipsoid is the unit sphere; t stays the world's.
  const V3 inv{1.0f / o.b.x, 1.0f / o.b.y, 1.0f / o.b.z};
  // The scaled direction is deliberately not normalised. With radii (2, 1, 1) and a ray from x -4
  // along +x, `d` is 0.5 long and the first root is 2, which is the world distance to the surface
  // at x -2.
  const V3 oc = (r.o - o.a) * inv, d = r.d * inv;
  const float a = Dot(d, d), b = Dot(oc, d), c = Dot(oc, oc) - 1.0f;
  const float disc = b * b - a * c;
  if (disc < 0) return false;
  const float s = std::sqrt(disc);
  for (float t : {(-b - s) / a, (-b + s) / a}) {
    if (t <= 1e-4f || t >= tmax || t >= h.t) continue;
    const V3 p = oc + d * t;
    h.t = t;
    // Dividing by the radii once more turns the unit sphere's normal into the ellipsoid's; without
    // it the shading would be wrong wherever the radii differ.
    h.n = Norm(p * inv);
    return true;
  }
  return false;
}

bool IntersectPlane(const Object& o, const Ray& r, float tmax, Hit& h) {
  // Only a ray heading down can hit, so the plane is invisible from below; this also keeps the
  // division from a zero slope.
  if (r.d.y >= -1e-9f) return false;
  const float t = (o.a.y - r.o.y) / r.d.y;
  if (t <= 1e-4f || t >= tmax || t >= h.t) return false;
  h.t = t;
  h.n = {0, 1, 0};
  return true;
}

namespace {
V3 Apply(const float* m, V3 v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}
// The transpose of a rotation is its inverse, so this undoes Apply without inverting a matrix.
V3 ApplyTransposed(const float* m, V3 v) {
  return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
          m[2] * v.x + m[5] * v.y + m[8] * v.z};
}
bool IntersectUnturned(const Object& o, const Ray& r, float tmax, Hit& h);
}  // namespace

V3 ToObject(const Object& o, V3 p) { return o.turned ? o.pivot + ApplyTransposed(o.rot, p - o.pivot) : p; }
V3 FromObject(const Object& o, V3 p) { return o.turned ? o.pivot + Apply(o.rot, p - o.pivot) : p; }
// Directions are rotated only; the pivot matters to points alone.
V3 DirectionToObject(const Object& o, V3 d) { return o.turned ? ApplyTransposed(o.rot, d) : d; }
V3 DirectionFromObject(const Object& o, V3 d) { return o.turned ? Apply(o.rot, d) : d; }

// The ray is brought into the object's unturned space instead of turning the shape. A rotation
// keeps lengths, so `t` compares directly with `tmax` and with hits on other objects.
bool IntersectObject(const Object& o, const Ray& r, float tmax, Hit& h) {
  if (!o.turned) return IntersectUnturned(o, r, tmax, h);
  const Ray local{ToObject(o, r.o), ApplyTransposed(o.rot, r.d)};
  if (!IntersectUnturned(o, local, tmax, h)) return false;
  // Only after a hit: on a miss `h.n` may still belong to an earlier object and must stay as it
  // is.
  h.n = Apply(o.rot, h.n);
  return true;
}

namespace {
bool IntersectUnturned(const Object& o, const Ray& r, float tmax, Hit& h) {
  switch (o.shape) {
    case Shape::Box: return IntersectBox(o, r, tmax, h);
    case Shape::Cylinder: return IntersectCylinder(o, r, tmax, h);
    case Shape::Cone: return IntersectCone(o, r, tmax, h);
    case Shape::Sphere: return IntersectSphere(o, r, tmax, h);
    case Shape::Plane: return IntersectPlane(o, r, tmax, h);
    case Shape::Ellipsoid: return IntersectEllipsoid(o, r, tmax, h);
  }
  return false;
}
}  // namespace

// Positive in open space and negative in solid matter; for `inside` shapes the sign is flipped, so
// the air of a room counts as open.
float Sdf(const Object& o, V3 world) {
  const V3 p = ToObject(o, world);
  switch (o.shape) {
    case Shape::Box: {
      const V3 c = (o.a + o.b) * 0.5f, e = (o.b - o.a) * 0.5f;
      const V3 q{std::fabs(p.x - c.x) - e.x, std::fabs(p.y - c.y) - e.y, std::fabs(p.z - c.z) - e.z};
      const V3 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
      // Outside, the length of the overshoots: 3 beyond in x and 4 in y give 5. Within, all of `q`
      // is negative and the largest is the nearest face, so 0.2 below a face gives -0.2.
      const float d = Len(m) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
      return o.inside ? -d : d;
    }
    case Shape::Cylinder:
    case Shape::Cone: {
      // A cone is measured as a cylinder of its mean radius, so the distance is approximate: radii
      // 0.64 and 0.45 count as 0.545 at every height.
      const float rad = o.shape == Shape::Cone ? (o.b.x + o.b.z) * 0.5f : o.b.x;
      const float dr = std::sqrt((p.x - o.a.x) * (p.x - o.a.x) + (p.z - o.a.z) * (p.z - o.a.z)) - rad;
      const float dy = std::fabs(p.y - (o.a.y + o.b.y * 0.5f)) - o.b.y * 0.5f;
      // The ends are left out, matching the open tube that IntersectCylinder sees.
      if (o.inside) return -dr;
      return std::min(std::max(dr, dy), 0.0f) + Len(V3{std::max(dr, 0.0f), std::max(dy, 0.0f), 0});
    }
    case Shape::Sphere: {
      const float d = Len(p - o.a) - o.b.x;
      // Below its centre the dome has no surface, so it reports itself as infinitely far.
      return o.inside ? (p.y < o.a.y ? kInf : -d) : d;
    }
    case Shape::Plane: return p.y - o.a.y;
    case Shape::Ellipsoid: {
      // A bound, not exact: the scaled sphere's distance times the smallest radius.
      const V3 q{(p.x - o.a.x) / o.b.x, (p.y - o.a.y) / o.b.y, (p.z - o.a.z) / o.b.z};
      // For radii (2, 1, 1), a point at x 4 from the centre gets 1 where the true distance is 2:
      // outside, it never overstates.
      return (Len(q) - 1.0f) * std::min({o.b.x, o.b.y, o.b.z});
    }
  }
  return kInf;
}

}  // namespace detail
}  // namespace world
