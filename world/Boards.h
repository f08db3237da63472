#pragma once
// What the rendered boards share: a close-up camera whose pixels map straight onto a board's plane, and legends
// carved into (or raised from) what the picture already shows, shaded by the light it has there.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Paint.h"
#include "Render.h"
#include "World.h"
#include "renderer/Surface.h"

namespace world::boards {

// A pinhole close-up from the origin along +z at a board whose face lies `depth` metres ahead. A picture column's
// left edge (a row's top edge) meets any plane parallel to the board at the points found here, so that what is built
// lands on the pixels where the game draws its pieces and takes its clicks.
class View {
 public:
  View(float fovDegrees, float depth);
  const Camera& Cam() const { return cam_; }
  // The plane `lift` metres in front of the board's face, towards the camera.
  float Z(float lift = 0) const { return depth_ - lift; }
  // The camera shows its middle column twice (512 repeats 511): columns right of it lie one further over.
  float X(float column, float lift = 0) const {
    return ((column <= 512.0f ? column : column - 1.0f) - 512.0f) / f_ * Z(lift);
  }
  float Y(float row, float lift = 0) const { return (static_cast<float>(kHorizonRow) - row) / f_ * Z(lift); }
  V3 At(float column, float row, float lift = 0) const { return {X(column, lift), Y(row, lift), Z(lift)}; }
  float Size(float pixels, float lift = 0) const { return pixels / f_ * Z(lift); }

  // A block whose front face covers picture pixels left..right, top..bottom (bounds included), `lift` in front of
  // the board and `deep` metres deep.
  int Slab(Scene& s, float left, float top, float right, float bottom, float lift, float deep, int mat) const;
  // A round boss or socket rim, its axis towards the camera: its front face (radius `r` pixels, centred on picture
  // point cx, cy) `lift` in front of the board, `deep` metres deep, `backR` pixels round at the back (a cone when
  // it differs from r).
  int Disc(Scene& s, float cx, float cy, float r, float lift, float deep, int mat, float backR = -1) const;

 private:
  float depth_, f_;
  Camera cam_;
};

// The picture of a scene from a view: in full or as a draft, on the options' threads.
velmora::PixelBuffer Render(const Scene& scene, const View& view, const WorldOptions& options);

// Coverage (0 to 1 a pixel) of a shape or a line of text over a rectangle of the picture.
struct Mask {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<float> a;
  float At(int x, int y) const {
    x -= x0, y -= y0;
    return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : a[static_cast<size_t>(y * w + x)];
  }
};
// A line of text centred on (cx, cy).
Mask TextMask(const char* font, int size, const std::string& text, float cx, float cy);
// Where sdf(x, y) < 0 within [x0, x1) x [y0, y1), edges anti-aliased.
Mask ShapeMask(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf);

// How a mark is cut: incised (or raised), its walls lit from the upper left.
struct Cut {
  float slope = 1.6f;   // how steep the walls look
  float floor = 0.6f;   // how dark the bottom of a groove is (1: not at all)
  float width = 1.6f;   // pixels over which a wall slopes
  bool raised = false;  // standing out of the surface, with a shadow below it
  bool filled = false;  // `fill` in the groove (paint, wax or inlaid metal), taking the surface's light
  Rgba fill{0, 0, 0, 1};
};
void Carve(velmora::PixelBuffer& px, const Mask& m, const Cut& cut);
// Text cut into the picture, centred on (cx, cy).
void CarveText(velmora::PixelBuffer& px, const char* font, int size, const std::string& text, float cx, float cy,
               const Cut& cut);

// Wood's grain laid over the picture where `m` covers it and `where` allows, along the rows, its rings `scale`
// times the size of a board's; `plank` pixels apart, seams between planks (none for 0).
void Grain(velmora::PixelBuffer& px, const Mask& m, const std::function<bool(float, float)>& where, float scale = 1.0f,
           float plank = 0.0f);

// Polished metal over picture pixels left..right, top..bottom: the room's light mirrored, brighter high up, with a
// soft gleam across it.
void Sheen(velmora::PixelBuffer& px, int left, int top, int right, int bottom, float strength,
           const std::function<bool(float, float)>& where = nullptr);

// Darkens the picture towards its corners, as light falls off round what it shows.
void Vignette(velmora::PixelBuffer& px, float strength);

// Darkens the picture from row `band` down with a short fade above it, and names the way back there, centred on
// column `cx`: the band where a click steps back.
void BackBand(velmora::PixelBuffer& px, int band, float cx = 512.0f);

// Light-coloured words over a rendered scene, with a soft shadow round them to keep them readable.
void Caption(velmora::PixelBuffer& px, const char* font, int size, const std::string& text, float cx, float cy,
             Rgba colour, float shadow = 0.7f);

}  // namespace world::boards
