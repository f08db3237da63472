#pragma once
// Alpha blending on (source alpha over its inverse) for what is drawn over the picture, and off again.
#include "renderer/RenderDevice.h"

namespace velmora {

inline void BlendOver(RenderDevice& device) {
  device.SetRenderState(RenderState::AlphaBlendEnable, 1);
  device.SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
  device.SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
}
inline void BlendOff(RenderDevice& device) { device.SetRenderState(RenderState::AlphaBlendEnable, 0); }

}  // namespace velmora
