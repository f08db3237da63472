#pragma once
// A mouse moved and pressed by tests and replays.
#include <cstdint>
#include <mutex>

#include "system/MouseSource.h"

namespace velmora {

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
