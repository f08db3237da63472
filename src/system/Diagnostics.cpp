#include "system/Diagnostics.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace velmora {

namespace {

// True the first time this kind and name come by.
bool FirstReport(const char* kind, const std::string& name) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  return reported.insert(std::string(kind) + '\n' + name).second;
}

}  // namespace

void ReportUnreadableOnce(const char* kind, const std::string& name) {
  if (FirstReport(kind, name)) std::fprintf(stderr, "velmora: cannot read %s \"%s\"\n", kind, name.c_str());
}

void ReportRefusedOnce(const char* kind, const std::string& name, const std::string& why) {
  if (FirstReport(kind, name))
    std::fprintf(stderr, "velmora: refused %s \"%s\": %s\n", kind, name.c_str(), why.c_str());
}

}  // namespace velmora
