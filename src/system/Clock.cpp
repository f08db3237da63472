/*
 * Tells the time in milliseconds, from the steady clock or from a number set by hand; timeGetTime
 * chooses between them by one flag on each call.
 */
#include "system/Clock.h"

#include <atomic>
#include <chrono>

namespace velmora {
namespace {
std::atomic<bool> g_manual{false};
std::atomic<uint32_t> g_manualNow{0};
const auto g_origin = std::chrono::steady_clock::now();
}  // namespace

uint32_t timeGetTime() {
  if (g_manual.load(std::memory_order_relaxed)) return g_manualNow.load(std::memory_order_relaxed);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_origin);
  // The cast keeps the low 32 bits: 4,294,967,296 ms reads as 0.
  return static_cast<uint32_t>(ms.count());
}

namespace clock {
void UseManual(uint32_t start) {
  g_manualNow = start;
  g_manual = true;
}
void UseReal() { g_manual = false; }
void Set(uint32_t now) { g_manualNow = now; }
void Advance(uint32_t ms) { g_manualNow += ms; }
}  // namespace clock

}  // namespace velmora
