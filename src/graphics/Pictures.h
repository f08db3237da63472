#pragma once
// The picture classes every screen uses: a pixel-exact surface, a sprite texture and the sprite renderer.
#include <memory>
#include <string>

#include "graphics/Blend.h"
#include "graphics/Prefetcher.h"
#include "media/Picture.h"
#include "renderer/RenderDevice.h"

namespace velmora {

class SurfaceImage {
 public:
  explicit SurfaceImage(RenderDevice* device) : device_(device) {}
  virtual ~SurfaceImage() = default;

  [[nodiscard]] bool LoadFile(const char* fileName);
  // A picture decoded elsewhere (see PicturePrefetcher), as LoadFile would have made it.
  [[nodiscard]] bool Adopt(DecodedPicture picture);
  void WrapBackBuffer();
  void CopyFrom(const SurfaceImage* source, const Rect* sourceRect, int32_t x, int32_t y);
  uint32_t Width() const { return info_.width; }
  uint32_t Height() const { return info_.height; }
  Surface* GetSurface() const { return surface_; }

 private:
  RenderDevice* device_;
  std::unique_ptr<Surface> owned_;
  Surface* surface_ = nullptr;  // owned_ or the device's back buffer
  ImageInfo info_;
};

class SpriteTexture {
 public:
  explicit SpriteTexture(RenderDevice* device) : device_(device) {}
  void LoadFile(const char* fileName);
  // Where the next draws put the picture's top-left corner.
  void SetPosition(Vector2 position) { position_ = position; }
  Vector2 Position() const { return position_; }
  const Texture* GetTexture() const { return texture_.get(); }
  const std::string& FileName() const { return fileName_; }

 private:
  RenderDevice* device_;
  std::unique_ptr<Texture> texture_;
  Vector2 position_{0.0f, 0.0f};
  std::string fileName_;
};

class SpriteRenderer {
 public:
  explicit SpriteRenderer(RenderDevice* device);
  void Draw(const SpriteTexture* texture);

 private:
  RenderDevice* device_;
  std::unique_ptr<Sprite> sprite_;
};

}  // namespace velmora
