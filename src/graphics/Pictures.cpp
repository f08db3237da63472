/*
 * Loads pictures into surfaces and textures and draws textures as sprites. A SurfaceImage works
 * through surface_, which points either to the surface it owns or to the device's back buffer, and
 * copies go from one surface_ to another. Without a device no surface, texture or sprite is
 * created, and drawing does nothing.
 */
#include "graphics/Pictures.h"

#include "system/Diagnostics.h"
#include "system/Files.h"

namespace velmora {

bool SurfaceImage::LoadFile(const char* fileName) {
  // One read and one decode; the decoded rows become the surface without another copy.
  std::vector<uint8_t> bytes;
  ImageInfo info;
  if (!ReadWholeFile(fileName, bytes) || !GetImageInfoFromMemory(bytes, info)) return false;
  // Set before the device check, so the size is known even when no surface can be made.
  info_ = info;
  // Cleared before the reset so that surface_ does not dangle; a pointer to the back buffer is
  // left alone.
  if (surface_ == owned_.get()) surface_ = nullptr;
  owned_.reset();
  if (device_ == nullptr) return false;
  PixelBuffer pixels;
  std::string why;
  if (!LoadPictureFromMemory(bytes, info, pixels, &why)) {
    if (!why.empty()) ReportRefusedOnce("picture", fileName, why);
    return false;
  }
  owned_ = std::make_unique<Surface>(std::move(pixels));
  surface_ = owned_.get();
  return true;
}

bool SurfaceImage::Adopt(DecodedPicture picture) {
  if (surface_ == owned_.get()) surface_ = nullptr;
  owned_.reset();
  info_ = picture.info;
  if (device_ == nullptr || picture.pixels.Empty()) return false;
  owned_ = std::make_unique<Surface>(std::move(picture.pixels));
  surface_ = owned_.get();
  return true;
}

void SurfaceImage::WrapBackBuffer() {
  if (device_ == nullptr) return;
  owned_.reset();
  surface_ = &device_->BackBuffer();
}

void SurfaceImage::CopyFrom(const SurfaceImage* source, const Rect* sourceRect, int32_t x, int32_t y) {
  if (device_ == nullptr || source == nullptr || source->surface_ == nullptr || surface_ == nullptr) return;
  device_->UpdateSurface(*source->surface_, sourceRect, *surface_, x, y);
}

void SpriteTexture::LoadFile(const char* fileName) {
  // The old texture goes first, so a failed load leaves none, while the name is still recorded.
  texture_.reset();
  fileName_ = fileName ? fileName : "";
  if (device_ == nullptr) return;
  ImageInfo info;
  PixelBuffer pixels;
  if (!LoadPictureFromFile(fileName, info, pixels)) return;
  texture_ = std::make_unique<Texture>(std::move(pixels));
}

SpriteRenderer::SpriteRenderer(RenderDevice* device) : device_(device) {
  if (device_ != nullptr) sprite_ = device_->CreateSprite();
}

void SpriteRenderer::Draw(const SpriteTexture* texture) {
  // A renderer built without a device has no sprite and draws nothing.
  if (texture == nullptr || !sprite_) return;
  const Vector2 p = texture->Position();
  const Matrix m = Matrix::Translation2D(p.x, p.y);
  sprite_->Begin(0);
  sprite_->SetTransform(m);
  sprite_->Draw(texture->GetTexture(), nullptr, 0xFFFFFFFFu);
  sprite_->End();
}

}  // namespace velmora
