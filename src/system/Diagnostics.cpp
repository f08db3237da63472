#include "system/Diagnostics.h"

#include <cstdarg>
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

void Say(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  // One write: lines from other threads (the writers) never interleave inside it.
  std::fprintf(stderr, "velmora: %s", text.c_str());
}

void ReportUnreadableOnce(const char* kind, const std::string& name) {
  if (FirstReport(kind, name)) Say("cannot read %s \"%s\"\n", kind, name.c_str());
}

void ReportRefusedOnce(const char* kind, const std::string& name, const std::string& why) {
  if (FirstReport(kind, name)) Say("refused %s \"%s\": %s\n", kind, name.c_str(), why.c_str());
}

}  // namespace velmora
