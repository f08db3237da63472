#pragma once
// File helpers: names looked up without regard to case, and writes that never leave a file half-written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace velmora {

// False for a name that could reach outside the data folder: an absolute path (also a drive or a backslash
// root, as written on other systems) or any ".." part. Names read from content files and saves pass this
// before anything is opened.
bool NameStaysInFolder(std::string_view name);
// The same, naming a refused name (of the given kind: "sound", "picture"...) once on standard error.
bool NameStaysInFolderOrSay(const std::string& name, const char* kind);

// The first part of a name that Windows cannot open as a file or folder (a device name such as CON, AUX, NUL,
// COM1 or LPT1 with any extension in any case, or a part ending in a dot or a space, which Windows trims); empty
// when there is none. Asked on every system: a world named so plays here and not there.
std::string WindowsRefusedPart(std::string_view name);
// Whether one part of a name is a device's (CON, AUX, NUL, COM1, LPT1... with any extension, in any case).
bool WindowsDeviceName(std::string_view part);

// Whole-file read with a size cap; false when missing, unreadable, not a regular file or too large.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, size_t maxBytes = 64u << 20);

// The existing file whose name matches `path` ignoring case (exact match first); empty when none.
std::string FindFileNoCase(const std::string& path);

// The names of the location files (".X", any case of the x) in a folder, in order; none when it cannot be read.
std::vector<std::string> LocationFilesIn(const std::string& folder);

// What tells one version of a file from another: a file replaced, rewritten or deleted no longer matches.
struct FileIdentity {
  uint64_t device = 0, inode = 0, size = 0;
  // Since 1970, UTC, in whole seconds and the nanoseconds past them: nanoseconds alone end in 2262.
  int64_t modifiedSeconds = 0;
  uint32_t modifiedNanos = 0;
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modifiedSeconds == o.modifiedSeconds &&
           modifiedNanos == o.modifiedNanos;
  }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};
// False when the file cannot be looked at (missing, unreadable folder).
bool IdentifyFile(const std::string& path, FileIdentity& out);

// True when this process may create files in the folder (a missing folder: in its nearest existing parent).
bool FolderIsWritable(const std::string& folder);

// Writes `data` to a temporary file beside `path`, flushes it to disk and renames it over `path`; a symbolic link
// is followed, so its target is replaced and the link stays. Temporaries left by processes that are gone are
// removed; another running game's are not. On any failure the old file is left as it was and the status says why
// (errno too, for the system's own words).
Status WriteFileAtomically(const std::string& path, std::string_view data);

}  // namespace velmora
