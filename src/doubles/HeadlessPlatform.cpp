/*
 * Gives the caller ownership of each window and presenter it makes and keeps a plain pointer,
 * usable only while that owner keeps the object.
 */
#include "doubles/HeadlessPlatform.h"

namespace velmora {

std::unique_ptr<NativeWindow> HeadlessPlatform::CreateMainWindow(const char*, uint32_t, uint32_t) {
  auto w = std::make_unique<HeadlessWindow>();
  nativeWindow = w.get();
  return w;
}

std::unique_ptr<Presenter> HeadlessPlatform::CreatePresenter(NativeWindow*) {
  if (failDevice) return nullptr;
  auto p = std::make_unique<MemoryPresenter>();
  presenter = p.get();
  return p;
}

}  // namespace velmora
