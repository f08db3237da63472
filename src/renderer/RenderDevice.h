#pragma once
// Our stand-in for the 3D device: a software renderer over a 1024 x 768 ARGB back buffer.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "renderer/BlendKernels.h"
#include "renderer/Surface.h"
#include "system/Presenter.h"
#include "system/Screen.h"
#include "system/Types.h"

namespace velmora {

enum class RenderState { AlphaBlendEnable, SrcBlend, DestBlend, Lighting, ZEnable, CullMode };
enum class Cull : uint32_t { None = 1, CW = 2, CCW = 3 };
enum class TransformType { World, View, Projection };
enum class PrimitiveType { TriangleStrip };

inline constexpr uint32_t FVF_XYZ = 0x002;
inline constexpr uint32_t FVF_DIFFUSE = 0x040;

// Matrices multiply row vectors: v' = v * M.
struct Matrix {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Matrix Identity() { return {}; }
  static Matrix OrthoLH(float width, float height, float zn, float zf);
  static Matrix Translation2D(float x, float y);
  Matrix operator*(const Matrix& o) const;
};

struct QuadVertex {
  float x, y, z;
  uint32_t colour;
};
static_assert(sizeof(QuadVertex) == 16);

class VertexBuffer {
 public:
  explicit VertexBuffer(uint32_t length) : bytes_(length) {}
  // Returns the whole buffer for writing; null when the buffer is already locked.
  void* Lock();
  void Unlock() { locked_ = false; }
  const uint8_t* Data() const { return bytes_.data(); }
  uint32_t Length() const { return static_cast<uint32_t>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
};

struct DisplayMode {
  uint32_t width = 0, height = 0, refreshRate = 0;
  Format format = Format::Unknown;
};

class RenderDevice;

// Draws textures at a 2D transform with the device's current blend state.
class Sprite {
 public:
  explicit Sprite(RenderDevice& device) : device_(device) {}
  void Begin(uint32_t flags);
  void SetTransform(const Matrix& m);
  bool Draw(const Texture* texture, const Rect* source, uint32_t colour);
  void End();

 private:
  RenderDevice& device_;
  Matrix transform_;
  bool begun_ = false;
};

class RenderDevice {
 public:
  static constexpr uint32_t kWidth = screen::kWidth;
  static constexpr uint32_t kHeight = screen::kHeight;

  explicit RenderDevice(std::unique_ptr<Presenter> presenter);

  void Clear(uint32_t colour);
  bool BeginScene();
  void EndScene();
  bool Present();

  void SetRenderState(RenderState state, uint32_t value);
  uint32_t GetRenderState(RenderState state) const;
  void SetTransform(TransformType type, const Matrix& m);

  std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t fvf);
  void SetStreamSource(const VertexBuffer* buffer, uint32_t offset, uint32_t stride);
  void SetFVF(uint32_t fvf) { fvf_ = fvf; }
  void DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);

  // The back buffer with every pixel as drawn so far (a pending clear is carried out first).
  Surface& BackBuffer();
  // For a caller about to write every pixel of rows [y0, y1) between columns x0 and x1 itself, opaquely: rows it
  // covers whole skip the pending clear; the rest get it first.
  PixelBuffer& OverwriteRows(int32_t y0, int32_t y1, int32_t x0, int32_t x1);
  // For a caller about to paint over some pixels of rows [y0, y1): those rows as drawn, the pending clear given to
  // them first; the frame's other rows keep theirs (BackBuffer settles them all).
  PixelBuffer& RowsToPaintOver(int32_t y0, int32_t y1) {
    Settle(y0, y1);
    return backBuffer_.Pixels();
  }
  // Copies a rectangle pixel for pixel; refuses one outside the source or landing outside the destination.
  bool UpdateSurface(const Surface& source, const Rect* sourceRect, Surface& dest, int32_t x, int32_t y);

  std::unique_ptr<Sprite> CreateSprite() { return std::make_unique<Sprite>(*this); }
  // Blits a texture at a translated position, honouring the blend state.
  bool DrawTexture(const Texture& texture, const Rect* source, float x, float y, uint32_t colour);

  // `drawn`: the part of the image that shows (OpaqueBounds), when the caller knows it; else it is found here.
  bool SetCursorProperties(uint32_t hotspotX, uint32_t hotspotY, const Surface* image, const Rect* drawn = nullptr);
  void SetCursorPosition(int32_t x, int32_t y);
  bool ShowCursor(bool show);
  int32_t CursorX() const { return cursorX_; }
  int32_t CursorY() const { return cursorY_; }

  DisplayMode GetDisplayMode() const { return {kWidth, kHeight, 60, Format::X8R8G8B8}; }
  int DrawCalls() const { return drawCalls_; }

 private:
  void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
  void FillTriangle(const float (*v)[2], uint32_t colour);
  void CompositeCursor();
  // The clear is carried out row by row, only where something draws over the clear colour or at Present:
  // rows an opaque full-width copy overwrites are never filled.
  void Settle(int32_t y0, int32_t y1);
  void Cover(int32_t y0, int32_t y1);
  // The rows a draw of the current blend state touches: settled when it blends, else as OverwriteRows.
  PixelBuffer& RowsToDraw(int32_t y0, int32_t y1, int32_t x0, int32_t x1);
  // Pieces of one picture copied side by side over the same pending rows (a panorama across its seam) form a band:
  // only the columns no piece covered get the clear colour. False when the piece cannot join the band.
  bool JoinBand(int32_t y0, int32_t y1, int32_t x0, int32_t x1);
  void SettleBand();

  std::unique_ptr<Presenter> presenter_;
  Surface backBuffer_;
  std::array<bool, kHeight> clearPending_{};
  uint32_t clearColour_ = 0;
  int32_t bandTop_ = 0, bandBottom_ = 0;  // no band when equal
  std::array<std::pair<int32_t, int32_t>, 8> bandSpans_{};
  size_t bandSpanCount_ = 0;
  bool inScene_ = false;
  bool alphaBlend_ = false;
  Blend srcBlend_ = Blend::One;
  Blend destBlend_ = Blend::Zero;
  bool lighting_ = true;
  bool zEnable_ = true;
  Cull cull_ = Cull::CCW;
  Matrix world_, view_, projection_;
  const VertexBuffer* stream_ = nullptr;
  uint32_t streamOffset_ = 0;
  uint32_t streamStride_ = 0;
  uint32_t fvf_ = 0;
  int drawCalls_ = 0;

  const Surface* cursorImage_ = nullptr;
  uint32_t cursorHotX_ = 0, cursorHotY_ = 0;
  Rect cursorDrawn_;  // only this part of the cursor's picture is blended: the rest is transparent
  int32_t cursorX_ = 0, cursorY_ = 0;
  bool cursorShown_ = false;
};

}  // namespace velmora
