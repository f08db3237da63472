#pragma once
// A small ray tracer for the world's panoramas: boxes, cylinders, cones, spheres, ellipsoids and planes (each may be
// turned) with procedural materials and relief, point lights with soft shadows, light bounced once off every surface
// (cached sparsely and filtered, the same bytes every run), fog, a filmic tone curve and adaptive anti-aliasing.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "renderer/Surface.h"

namespace world {

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Len(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Norm(V3 a) { return a * (1.0f / Len(a)); }

float Noise3(V3 p);            // smooth value noise in [0, 1]
float Fbm(V3 p, int octaves);  // fractal sum in [0, 1]

enum class Pattern {
  Plain,
  Stone,
  Blocks,
  Tiles,
  Wood,
  Metal,
  Plaster,
  Grass,
  Sky,
  Water,
  Leaves,
  Gold,
  Bronze,
  Flame,
  Window,   // leaded glass with the sky behind it, its own light; decalMin.y..decalMax.y is the window's height
  Cloth,    // woven fabric: `colour` with bands of `colour2` across it (every `scale` metres), soft folds
  Bark,     // a trunk's furrowed bark
  Marble,   // polished stone: `colour` veined with `colour2`
  Paving,   // flagstones of uneven sizes laid on a horizontal face, mortar between them
  Ceramic,  // glazed pottery: `colour` with a band of `colour2`, a little shine
};

struct Material {
  Pattern pattern = Pattern::Plain;
  V3 colour{0.6f, 0.6f, 0.6f};
  float scale = 1.0f;    // pattern size in metres
  V3 emission{0, 0, 0};  // light of its own
  float shine = 0.0f;    // specular strength
  // An optional picture laid on the face whose normal is `decalNormal`, spanning decalMin..decalMax (world x/y or z/y).
  const velmora::PixelBuffer* decal = nullptr;
  V3 decalMin, decalMax, decalNormal;
  V3 decalInk{0.1f, 0.08f, 0.06f};
  V3 colour2{0.3f, 0.25f, 0.2f};  // a pattern's second colour (cloth's bands, marble's veins, ceramic's band)
  // Relief: how deep the pattern's joints, chips and grain look (0 flat, 1 full); Blocks, Tiles, Paving, Stone,
  // Wood and Bark bend their normals by it. Blocks are 0.6 x 0.3 m and tiles 0.6 m square at scale 1.
  float bump = 0.6f;
};

enum class Shape { Box, Cylinder, Sphere, Plane, Cone, Ellipsoid };

struct Object {
  Object(Shape shape_ = Shape::Box, V3 a_ = {}, V3 b_ = {}, int material_ = 0, bool inside_ = false, int id_ = 0,
         bool castsShadow_ = true)
      : shape(shape_), a(a_), b(b_), material(material_), inside(inside_), id(id_), castsShadow(castsShadow_) {}
  Shape shape = Shape::Box;
  // box: min, max; cylinder/cone: base centre, (radius, height, top radius); sphere: centre, (r);
  // ellipsoid: centre, (radius along x, y, z)
  V3 a, b;
  int material = 0;
  bool inside = false;  // seen from within (rooms, domes)
  int id = 0;           // for hotspots and edge detection
  bool castsShadow = true;
  // Scene::Turn: the shape above is described unturned and then turned about `pivot` (world = pivot + R (p - pivot)).
  bool turned = false;
  V3 pivot;
  float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // R, rows
};

struct Light {
  Light(V3 position_ = {}, V3 colour_ = {}, float radius_ = 0.1f, bool sun_ = false, float falloff_ = 0.08f)
      : position(position_), colour(colour_), radius(radius_), sun(sun_), falloff(falloff_) {}
  V3 position;
  V3 colour;
  float radius = 0.1f;  // soft shadow size
  bool sun = false;     // directional: position is the direction towards the light
  // How fast a point light fades with distance d: 1 / (1 + falloff d^2). A torch's warm pool wants about 0.4.
  float falloff = 0.08f;
};

struct Scene {
  std::vector<Material> materials;
  std::vector<Object> objects;
  std::vector<Light> lights;
  V3 ambient{0.2f, 0.2f, 0.2f};
  V3 skyTop{0.25f, 0.45f, 0.85f}, skyHorizon{0.75f, 0.85f, 0.95f};
  V3 fogColour{0, 0, 0};
  float fogDensity = 0.0f;
  float exposure = 1.0f;
  float flamePhase = 0.0f;  // radians: where the flames' flicker stands in its loop; the pictures are drawn at 0
  // Light bounced once off every surface (and the sky's light, for rays that leave the scene), times this; 0 leaves
  // only `ambient`. Indoors keep `ambient` small: the bounce lights what the lights do not reach.
  float bounce = 1.0f;

  int AddMaterial(const Material& m) {
    materials.push_back(m);
    return static_cast<int>(materials.size()) - 1;
  }
  int Box(V3 min, V3 max, int mat, int id = 0, bool inside = false);
  int Cylinder(V3 base, float radius, float height, int mat, int id = 0, bool inside = false);
  int Cone(V3 base, float radius, float height, float topRadius, int mat, int id = 0);
  int Sphere(V3 centre, float radius, int mat, int id = 0, bool inside = false);
  int Plane(float height, int mat, int id = 0);
  int Ellipsoid(V3 centre, V3 radii, int mat, int id = 0);
  // Turns object `index` about `pivot`: `yaw` about the vertical (towards +x from +z), then `pitch` (tips +z
  // upwards, about x), then `roll` (about z); radians. A cylinder laid on its side: pitch kPi / 2. Returns index.
  int Turn(int index, V3 pivot, float yaw, float pitch = 0.0f, float roll = 0.0f);
};

// Where a standpoint sees things: cylindrical panoramas turn, pinhole views are fixed close-ups.
struct Camera {
  V3 eye;
  float yaw = 0.0f;  // azimuth (radians, 0 = +z, increasing towards +x) shown at `centreColumn`
  int width = 2048;  // panorama width; pinhole views are still this wide, showing columns 0..1024
  int centreColumn = 512;
  bool pinhole = false;
  float fovDegrees = 70.0f;  // pinhole: horizontal field of the 1024 visible columns
  float pitch = 0.0f;        // pinhole: looking up (+) or down (-), radians
  int height = 770;          // rows; the horizon lies at kHorizonRow whatever the height
};

inline constexpr int kPanoramaHeight = 770;
inline constexpr int kHorizonRow = 420;
inline constexpr int kBandTop = 70;  // the first row of a panorama the flat view shows
// Every full panorama turns at one angular scale, 15 columns a degree: the 1,024-column view spans 68 degrees, so
// walls bend little in the flat view and the perspective view engages everywhere.
inline constexpr int kFullWidth = 5400;
// The perspective view's middle columns look about 14% further up and down than the flat view: at this scale they
// read picture rows 22 to 818, so a full panorama is taller than the 770 rows a close-up needs.
inline constexpr int kFullHeight = 832;

// Renders a panorama (or close-up) of camera.height rows on the given number of threads. A draft skips
// anti-aliasing, soft shadows and ambient occlusion: the same picture in outline, several times faster.
velmora::PixelBuffer RenderPanorama(const Scene& scene, const Camera& camera, int threads, bool draft = false);

// Picture rectangle (columns and rows, inclusive) covering a world box as this camera sees it; several when the
// box straddles the panorama's seam. Rows are clamped to the shown band.
struct PictureRect {
  int left, top, right, bottom;
};
std::vector<PictureRect> ProjectBox(const Camera& camera, V3 min, V3 max);

// What the camera sees through the middle of each pixel of `r`, row by row: the point on the nearest surface, its
// normal and its material, or material -1 where it sees the sky.
struct Seen {
  V3 point, normal;
  int material = -1;
};
std::vector<Seen> SeenIn(const Scene& scene, const Camera& camera, PictureRect r);

// The scene's flames (its Pattern::Flame objects) as `camera` sees them in `r`, through one loop of their flicker:
// `frames` frames side by side, each as the picture would be at that moment where a flame shows (and two pixels
// round it), transparent elsewhere; frame 0 is the picture's own. `r` becomes the rectangle the flames fill (the
// frames' size), or empty (right < left) when none shows; for 0 frames only `r` is found.
velmora::PixelBuffer FlameFrames(const Scene& scene, const Camera& camera, PictureRect& r, int frames, int threads,
                                 bool draft);

// A light as the pictures show it: the scene's exposure and tone curve, as an opaque pixel.
uint32_t ShownColour(const Scene& scene, V3 light);

// The column at which a camera sees a world point (for entry views).
int ColumnOf(const Camera& camera, V3 point);

}  // namespace world
