#include "system/Diagnostics.h"

#include <algorithm>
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

// The length of the well-formed UTF-8 character at the start of `s` (1 for ASCII), 0 when it is none.
size_t CharacterLength(std::string_view s) {
  const auto at = [&s](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned lead = at(0);
  if (lead < 0x80) return 1;
  size_t n = 0;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF)
    n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    n = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4)
    n = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  else
    return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  return n;
}

}  // namespace

std::string Printable(std::string_view text, bool keepLineEnds) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = CharacterLength(text.substr(i));
    // C1 controls (U+0080 to U+009F) act on some terminals as their escape sequences do.
    const bool control = n == 1 ? (c < 0x20 && !(keepLineEnds && c == '\n')) || c == 0x7F
                                : n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || control) {
      for (size_t k = 0; k < std::max<size_t>(n, 1); ++k) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[i + k]));
        out += hex;
      }
      i += std::max<size_t>(n, 1);
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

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
  std::fprintf(stderr, "velmora: %s", Printable(text, true).c_str());
}

void ReportUnreadableOnce(const char* kind, const std::string& name) {
  if (FirstReport(kind, name)) Say("cannot read %s \"%s\"\n", kind, Printable(name).c_str());
}

void ReportRefusedOnce(const char* kind, const std::string& name, const std::string& why) {
  if (FirstReport(kind, name)) Say("refused %s \"%s\": %s\n", kind, Printable(name).c_str(), why.c_str());
}

}  // namespace velmora
