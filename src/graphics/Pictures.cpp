#include "graphics/Pictures.h"

#include "system/Diagnostics.h"
#include "system/Files.h"

namespace velmora {

HRESULT SurfaceImage::LoadFile(const char* fileName) {
  // One read and one decode; the decoded rows become the surface without another copy.
  std::vector<uint8_t> bytes;
  ImageInfo info;
  if (!ReadWholeFile(fileName, bytes) || Failed(GetImageInfoFromMemory(bytes.data(), bytes.size(), info)))
    return E_FAIL;
  info_ = info;
  if (surface_ == owned_.get()) surface_ = nullptr;
  owned_.reset();
  if (device_ == nullptr) return E_FAIL;
  PixelBuffer pixels;
  std::string why;
  if (Failed(LoadPictureFromMemory(bytes.data(), bytes.size(), info, pixels, &why))) {
    if (!why.empty()) ReportRefusedOnce("picture", fileName, why);
    return E_FAIL;
  }
  owned_ = std::make_unique<Surface>(std::move(pixels), info.format);
  surface_ = owned_.get();
  return S_OK;
}

HRESULT SurfaceImage::Adopt(DecodedPicture picture) {
  if (surface_ == owned_.get()) surface_ = nullptr;
  owned_.reset();
  info_ = picture.info;
  if (device_ == nullptr || picture.pixels.Empty()) return E_FAIL;
  owned_ = std::make_unique<Surface>(std::move(picture.pixels), info_.format);
  surface_ = owned_.get();
  return S_OK;
}

HRESULT SurfaceImage::WrapBackBuffer() {
  if (device_ == nullptr) return E_FAIL;
  owned_.reset();
  surface_ = &device_->BackBuffer();
  return S_OK;
}

HRESULT SurfaceImage::CopyFrom(const SurfaceImage* source, const Rect* sourceRect, int32_t x, int32_t y) {
  if (device_ == nullptr || source == nullptr || source->surface_ == nullptr || surface_ == nullptr) return E_FAIL;
  return device_->UpdateSurface(*source->surface_, sourceRect, *surface_, x, y);
}

HRESULT SpriteTexture::LoadFile(const char* fileName) {
  texture_.reset();
  fileName_ = fileName ? fileName : "";
  if (device_ == nullptr) return E_FAIL;
  ImageInfo info;
  PixelBuffer pixels;
  const HRESULT hr = LoadPictureFromFile(fileName, info, pixels);
  if (Failed(hr)) return hr;
  texture_ = std::make_unique<Texture>(std::move(pixels), info.format);
  return S_OK;
}

SpriteRenderer::SpriteRenderer(RenderDevice* device) : device_(device) {
  if (device_ != nullptr) sprite_ = device_->CreateSprite();
}

HRESULT SpriteRenderer::Draw(const SpriteTexture* texture) {
  if (texture == nullptr || !sprite_) return E_FAIL;
  const Vector2 p = texture->Position();
  const Matrix m = Matrix::Translation2D(p.x, p.y);
  sprite_->Begin(0);
  sprite_->SetTransform(m);
  const HRESULT hr = sprite_->Draw(texture->GetTexture(), nullptr, 0xFFFFFFFFu);
  sprite_->End();
  return hr;
}

}  // namespace velmora
