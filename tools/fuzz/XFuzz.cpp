// libFuzzer target for the .X reader: any input must be read or refused without a crash.
#include <cstddef>
#include <cstdint>

#include "xformat/XFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const velmora::XTemplateRegistry registry = [] {
    velmora::XTemplateRegistry r;
    r.RegisterTemplates(velmora::StandardTemplates());
    return r;
  }();
  auto file = velmora::ReadXFromMemory({data, size}, registry);
  return file ? 0 : 0;
}
