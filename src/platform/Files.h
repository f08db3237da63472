#pragma once
// File helpers: names looked up without regard to case, and writes that never leave a file half-written.
#include <string>
#include <string_view>

namespace velmora {

// The existing file whose name matches `path` ignoring case (exact match first); empty when none.
std::string FindFileNoCase(const std::string& path);

// Writes `data` to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// On any failure the old file is left as it was and false is returned.
bool WriteFileAtomically(const std::string& path, std::string_view data);

}  // namespace velmora
