#include "app/Game.h"

#include <bit>

namespace velmora {

float BottomBarTop() { return std::bit_cast<float>(0xC3A6F4DFu); }

Game::Game(RenderDevice* device, Window* window, Platform* instance)
    : device_(device), window_(window), instance_(instance) {}

Game::~Game() {
  bottomBar_.reset();
  flags_.reset();
}

HRESULT Game::Load(const char*, uint32_t, uint32_t) {
  if (device_ == nullptr) return E_FAIL;

  flags_ = std::make_unique<GameFlags>();
  for (uint32_t id = 2; id <= 10; ++id) flags_->Append(id, id == 7 ? 1 : 0);

  const float top = BottomBarTop();
  bottomBar_ = std::make_unique<ScreenQuad>(device_, -512.0f, top, 0.0f, 512.0f, top, 0.0f, -512.0f, -384.0f, 0.0f,
                                            512.0f, -384.0f, 0.0f);
  return S_OK;
}

HRESULT Game::Update() { return E_FAIL; }

HRESULT Game::Draw() {
  if (device_ == nullptr || !bottomBar_) return E_FAIL;
  return E_FAIL;
}

HRESULT Game::OnSoundEvent() { return E_FAIL; }

}  // namespace velmora
