#pragma once
// The system mouse read in immediate mode: relative motion since the last read and button bytes.
#include <cstdint>

#include "system/Types.h"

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
  // The pointer's speed as a percentage of the system's, applied to the motion reported from now on.
  virtual void SetSpeed(int) {}
};

}  // namespace velmora
