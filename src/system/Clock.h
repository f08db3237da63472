#pragma once
#include <cstdint>

namespace velmora {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the game expects.
uint32_t timeGetTime();

// Tests and the replay runner drive time by hand.
namespace clock {
void UseManual(uint32_t start);
void UseReal();
void Set(uint32_t now);
void Advance(uint32_t ms);
}  // namespace clock

}  // namespace velmora
