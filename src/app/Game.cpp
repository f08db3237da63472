#include "app/Game.h"

#include <bit>

namespace velmora {

float BottomBarTop() { return std::bit_cast<float>(0xC3A6F4DFu); }

Game::Game(RenderDevice* device, Window* window, Platform* instance)
    : device_(device), window_(window), instance_(instance) {}

Game::~Game() {
  input_.reset();
  mouse_.reset();
  bottomBar_.reset();
  flags_.reset();
}

HRESULT Game::Load(const char*, uint32_t, uint32_t) {
  if (device_ == nullptr) return E_FAIL;

  flags_ = std::make_unique<GameFlags>();
  for (uint32_t id = 2; id <= 10; ++id) flags_->Append(id, id == 7 ? 1 : 0);

  // Input: the mouse and its six cursors.
  input_ = std::make_unique<InputSystem>(instance_, window_);
  mouse_ = input_->CreateMouse(device_, true);
  if (!mouse_) return E_FAIL;
  for (uint32_t id = 0; id < 6; ++id)
    mouse_->AddCursor(kCursorFiles[id].file, kCursorFiles[id].hotspotX, kCursorFiles[id].hotspotY, id);
  mouse_->SetCursor(CursorNeutral);
  mouse_->SetCursorPosition(0, 0);
  mouse_->ShowCursor(true);
  mouse_->Poll();

  const float top = BottomBarTop();
  bottomBar_ = std::make_unique<ScreenQuad>(device_, -512.0f, top, 0.0f, 512.0f, top, 0.0f, -512.0f, -384.0f, 0.0f,
                                            512.0f, -384.0f, 0.0f);
  return S_OK;
}

HRESULT Game::Update() {
  if (!mouse_) return E_FAIL;
  if (!mouse_->IsCursorShown()) return S_OK;
  mouse_->Poll();
  mouse_->SetCursorPosition(mouse_->X(), mouse_->Y());
  return S_OK;
}

HRESULT Game::Draw() {
  if (device_ == nullptr || !bottomBar_) return E_FAIL;
  return E_FAIL;
}

HRESULT Game::OnSoundEvent() { return E_FAIL; }

}  // namespace velmora
