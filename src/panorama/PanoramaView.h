#pragma once
// A node's wide picture wrapped around the player: scrolled, turned and mapped to picture coordinates.
#include <cstdint>

#include "graphics/Pictures.h"

namespace velmora {

class PanoramaView {
 public:
  PanoramaView(RenderDevice* device, float width, float height, float x, float y);

  HRESULT LoadImage(const char* fileName);
  void SetPosition(float x);
  float Position() const { return position_; }
  bool IsTurning() const { return turning_; }
  // Called every frame: the first call starts the animation, later calls advance it.
  void Turn(float from, float to, int32_t durationMs, int32_t direction);
  void StopTurn();
  HRESULT Draw();
  void ScreenToImage(int32_t x, int32_t y, int32_t& pictureX, int32_t& pictureY) const;

  const SurfaceImage& Picture() const { return picture_; }

 private:
  float W() const { return static_cast<float>(picture_.Width()); }
  float H() const { return static_cast<float>(right_ - left_) / 2.0f; }
  void CopyColumns(int32_t from, int32_t to, int32_t x);

  RenderDevice* device_;
  SurfaceImage picture_;
  SurfaceImage backBuffer_;
  float position_ = 0.0f;
  int32_t left_, top_, right_, bottom_;
  float sourceTop_ = 70.0f;
  bool turning_ = false;
  uint32_t turnStart_ = 0;
  int32_t turnDuration_ = 0;
  float turnFrom_ = 0.0f;
  float turnTo_ = 0.0f;
};

}  // namespace velmora
