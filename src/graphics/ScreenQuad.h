#pragma once
// An untextured single-coloured rectangle with a timed alpha fade, and the full-screen fader built on it.
#include <cstdint>
#include <memory>

#include "renderer/RenderDevice.h"

namespace velmora {

enum class FadeKind : int32_t { None = 0, ToClear = 1, ToOpaque = 2 };

struct Rgb {
  int32_t red = 0, green = 0, blue = 0;
};

class ScreenQuad {
 public:
  // Corners in the order top-left, top-right, bottom-left, bottom-right, in the fixed 2D view.
  ScreenQuad(RenderDevice* device, float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2,
             float z2, float x3, float y3, float z3);

  void SetColour(int32_t red, int32_t green, int32_t blue, int32_t alpha);
  // Fades the alpha over the duration from `now` (the frame's time, like every time here); the colour stays as set.
  void Fade(FadeKind kind, int32_t durationMs, uint32_t now);
  void StopFade();
  FadeKind GetFadeKind() const { return fadeKind_; }
  int32_t Alpha() const { return alpha_; }
  void Draw(uint32_t now);
  bool HasBuffer() const { return vertexBuffer_ != nullptr; }

 private:
  void Advance(uint32_t now);

  RenderDevice* device_;
  std::unique_ptr<VertexBuffer> vertexBuffer_;
  QuadVertex vertices_[4];
  FadeKind fadeKind_ = FadeKind::None;
  int32_t red_ = 0, green_ = 0, blue_ = 0;
  uint32_t fadeStart_ = 0;
  int32_t fadeDuration_ = 0;
  int32_t alpha_ = 255;
  int32_t startAlpha_ = 255;
};

class ScreenFader {
 public:
  // How long a move between nodes fades out and back in.
  static constexpr int32_t kFadeMs = 500;
  // The quad reaches `reachX` and `reachY` from the screen's middle each way (further than the screen's edges does no
  // harm: the game passes the screen's whole size).
  ScreenFader(RenderDevice* device, int32_t reachX, int32_t reachY);
  // The same order as the quad's fade, then the colour faded to or from (black unless given).
  void Fade(FadeKind kind, int32_t durationMs, uint32_t now, Rgb colour = {});
  void Draw(uint32_t now);
  void StopFade();
  FadeKind GetFadeKind() const;
  const ScreenQuad* Quad() const { return quad_.get(); }

 private:
  std::unique_ptr<ScreenQuad> quad_;
  RenderDevice* device_;
};

}  // namespace velmora
