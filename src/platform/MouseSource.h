#pragma once
// The system mouse read in immediate mode: relative motion since the last read and button bytes.
#include <cstdint>
#include <mutex>

#include "platform/Types.h"

namespace velmora {

struct MouseState {
  int32_t lX = 0;
  int32_t lY = 0;
  int32_t lZ = 0;
  uint8_t buttons[4] = {0, 0, 0, 0};
};
static_assert(sizeof(MouseState) == 16);

class MouseSource {
 public:
  virtual ~MouseSource() = default;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT Poll() = 0;
  virtual HRESULT GetDeviceState(MouseState& state) = 0;
};

// Driven by tests and replays. A press and release between two reads still shows the press in one read.
class ScriptedMouse : public MouseSource {
 public:
  void Move(int32_t dx, int32_t dy);
  void Press();
  void Release();
  void SetFailing(bool failing) { failing_ = failing; }

  HRESULT Acquire() override { return S_OK; }
  HRESULT Unacquire() override { return S_OK; }
  HRESULT Poll() override { return failing_ ? E_FAIL : S_OK; }
  HRESULT GetDeviceState(MouseState& state) override;

 private:
  std::mutex mutex_;
  int32_t dx_ = 0, dy_ = 0;
  bool down_ = false;
  bool latchedPress_ = false;
  bool failing_ = false;
};

}  // namespace velmora
