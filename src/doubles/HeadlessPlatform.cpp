#include "doubles/HeadlessPlatform.h"

namespace velmora {

std::unique_ptr<Presenter> HeadlessPlatform::CreatePresenter(NativeWindow*) {
  if (failDevice) return nullptr;
  auto p = std::make_unique<MemoryPresenter>();
  presenter = p.get();
  return p;
}

}  // namespace velmora
