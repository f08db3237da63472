/*
 * Keeps every reported kind and name pair in one mutex-guarded set for the whole run, so a
 * repeated pair prints nothing.
 */
#include "platform/Diagnostics.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace velmora {

void ReportUnreadableOnce(const char* kind, const std::string& name) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  if (!reported.insert(std::string(kind) + '\n' + name).second) return;
  std::fprintf(stderr, "velmora: cannot read %s \"%s\"\n", kind, name.c_str());
}

}  // namespace velmora
