#include "input/MouseDevice.h"

#include <algorithm>

namespace velmora {

MouseDevice::MouseDevice(RenderDevice* device, MouseSource* source) {
  if (source == nullptr || device == nullptr) return;
  device_ = device;
  source_ = source;
  displayMode_ = device_->GetDisplayMode();
}

MouseDevice::~MouseDevice() {
  if (source_ != nullptr) source_->Unacquire();
}

bool MouseDevice::Poll() {
  const bool wasDown = IsButtonDown(0);
  moved_ = false;
  // A poll that reads nothing reports no change, so a press is not seen again on every failed poll.
  buttonChanged_ = false;
  MouseState next;
  if (!Read(next)) return false;
  state_ = next;
  buttonChanged_ = IsButtonDown(0) != wasDown;

  // Where the pointer rests under the installed cursor's bounds: a turn cursor's smaller bounds pull it in, and
  // that pull is not the player's move (it would start a turn the player never asked for).
  int32_t restX = x_, restY = y_;
  x_ += state_.lX;
  y_ += state_.lY;
  if (warped_) {
    warped_ = false;
    x_ = warpX_;
    y_ = warpY_;
  }
  Clamp(x_, y_);
  Clamp(restX, restY);
  moved_ = x_ != restX || y_ != restY;
  return true;
}

bool MouseDevice::Read(MouseState& next) {
  if (source_ == nullptr) return false;
  source_->Acquire();
  if (Failed(source_->Poll()) || Failed(source_->GetDeviceState(next))) return false;
  if (clickPolls_ > 0 && clickPolls_-- == 2) next.buttons[0] = 0x80;
  return true;
}

void MouseDevice::Clamp(int32_t& x, int32_t& y) const {
  if (device_ == nullptr) return;
  const bool turning = installed_ != nullptr && (installed_->id == CursorLeft || installed_->id == CursorRight);
  const int32_t maxX = static_cast<int32_t>(displayMode_.width) - (turning ? 128 : 0);
  const int32_t maxY = static_cast<int32_t>(displayMode_.height) - (turning ? 128 : 0);
  x = std::max(std::min(x, maxX), 0);  // a screen narrower than the bounds leaves it at 0
  y = std::max(std::min(y, maxY), 0);
}

void MouseDevice::AddCursor(const char* fileName, uint32_t hotspotX, uint32_t hotspotY, uint32_t id) {
  auto entry = std::make_unique<CursorEntry>(device_);
  if (!entry->LoadFile(fileName)) return;
  entry->drawn = OpaqueBounds(entry->GetSurface()->Pixels());
  entry->hotspotX = hotspotX;
  entry->hotspotY = hotspotY;
  entry->id = id;
  cursors_.push_back(std::move(entry));
  Install(cursors_.back().get());
}

void MouseDevice::Install(CursorEntry* entry) {
  installed_ = entry;
  if (device_ == nullptr) return;
  device_->SetCursorProperties(entry->hotspotX, entry->hotspotY, entry->GetSurface(), &entry->drawn);
}

const CursorEntry* MouseDevice::CursorPicture(int32_t id) const {
  for (const auto& c : cursors_)
    if (static_cast<int32_t>(c->id) == id) return c.get();
  return nullptr;
}

bool MouseDevice::SetCursor(int32_t id) {
  // With duplicate ids the first added wins; an unknown id changes nothing.
  for (auto& c : cursors_) {
    if (static_cast<int32_t>(c->id) == id) {
      cursorId_ = id;
      Install(c.get());
      return true;
    }
  }
  return false;
}

void MouseDevice::ShowCursor(bool show) {
  cursorShown_ = show;
  if (device_ != nullptr) device_->ShowCursor(show);
}

void MouseDevice::SetCursorPosition(int32_t x, int32_t y) {
  if (device_ != nullptr) device_->SetCursorPosition(x, y);
}

void MouseDevice::Warp(int32_t x, int32_t y) {
  warped_ = true;
  warpX_ = x;
  warpY_ = y;
}

InputSystem::InputSystem(Platform* platform) {
  if (platform != nullptr) mouseSource_ = platform->Mouse();
}

std::unique_ptr<MouseDevice> InputSystem::CreateMouse(RenderDevice* device) {
  if (mouseSource_ == nullptr) return nullptr;
  return std::make_unique<MouseDevice>(device, mouseSource_);
}

}  // namespace velmora
