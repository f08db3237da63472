#pragma once
// File helpers: names looked up without regard to case, and writes that never leave a file half-written.
#include <string>
#include <string_view>

namespace velmora {

// False for a name that could reach outside the data folder: an absolute path (also a drive or a backslash
// root, as written on other systems) or any ".." part. Names read from content files and saves pass this
// before anything is opened.
bool NameStaysInFolder(std::string_view name);

// The existing file whose name matches `path` ignoring case (exact match first); empty when none.
std::string FindFileNoCase(const std::string& path);

// Writes `data` to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// On any failure the old file is left as it was and false is returned.
bool WriteFileAtomically(const std::string& path, std::string_view data);

}  // namespace velmora
