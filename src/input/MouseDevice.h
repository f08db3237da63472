#pragma once
// The one input object: pointer position, left button and its changes, and the cursor list.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Pictures.h"
#include "input/CursorIds.h"
#include "system/MouseSource.h"
#include "system/Platform.h"

namespace velmora {

class CursorEntry : public SurfaceImage {
 public:
  explicit CursorEntry(RenderDevice* device) : SurfaceImage(device) {}
  uint32_t id = 0;
  uint32_t hotspotX = 0;
  uint32_t hotspotY = 0;
  Rect drawn;  // the part of its picture that shows (the rest is transparent): only this is blended
};

class MouseDevice {
 public:
  MouseDevice(RenderDevice* device, MouseSource* source);
  ~MouseDevice();

  bool Poll();
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  bool IsButtonDown(int index) const { return index >= 0 && index < 4 && (state_.buttons[index] & 0x80) != 0; }
  bool HasMoved() const { return moved_; }
  bool ButtonChanged() const { return buttonChanged_; }
  // A new press of the left button in this poll: changed and now down. Held or released is no press.
  bool NewPress() const { return buttonChanged_ && IsButtonDown(0); }

  void AddCursor(const char* fileName, uint32_t hotspotX, uint32_t hotspotY, uint32_t id);
  bool SetCursor(int32_t id);
  int32_t CursorId() const { return cursorId_; }
  void ShowCursor(bool show);
  bool IsCursorShown() const { return cursorShown_; }
  void SetCursorPosition(int32_t x, int32_t y);
  const CursorEntry* Installed() const { return installed_; }
  // The picture of cursor `id`; null when none was added.
  const CursorEntry* CursorPicture(int32_t id) const;

  // The keyboard's hand on the pointer, heard by the next polls as the mouse's own: a move to a screen point, and a
  // click (a press in the next poll, its release in the one after, unless the button is really held).
  void Warp(int32_t x, int32_t y);
  void Click() { clickPolls_ = 2; }

 private:
  // The source's next read, with a keyboard click's press in it; false when nothing could be read.
  bool Read(MouseState& next);
  // On the screen, and clear of its right and bottom 128 pixels while a turn cursor is installed.
  void Clamp(int32_t& x, int32_t& y) const;
  void Install(CursorEntry* entry);

  std::vector<std::unique_ptr<CursorEntry>> cursors_;
  CursorEntry* installed_ = nullptr;
  MouseSource* source_ = nullptr;
  RenderDevice* device_ = nullptr;
  MouseState state_;
  DisplayMode displayMode_;
  int32_t x_ = 0, y_ = 0;
  bool moved_ = false;
  bool buttonChanged_ = false;
  bool cursorShown_ = false;
  int32_t cursorId_ = 0;
  bool warped_ = false;
  int32_t warpX_ = 0, warpY_ = 0;
  int clickPolls_ = 0;  // polls left of a keyboard click: 2 press, 1 release
};

class InputSystem {
 public:
  // The platform supplies the mouse; without one there is none.
  explicit InputSystem(Platform* platform);
  std::unique_ptr<MouseDevice> CreateMouse(RenderDevice* device);

 private:
  MouseSource* mouseSource_ = nullptr;
};

}  // namespace velmora
