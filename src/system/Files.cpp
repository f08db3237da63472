#include "system/Files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/Bytes.h"
#include "base/Utf8Path.h"
#include "system/Diagnostics.h"
#include "system/OsFiles.h"

namespace velmora {
namespace {

using bytes::EqualNoCase;

}  // namespace

bool WindowsDeviceName(std::string_view part) {
  std::string stem(part.substr(0, part.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
    return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

std::string WindowsRefusedPart(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    // A drive ("C:") and the dot folders are no file names.
    if (part.empty() || part == "." || part == ".." || (part.size() == 2 && part[1] == ':')) continue;
    if (part.back() == '.' || part.back() == ' ' || WindowsDeviceName(part)) return std::string(part);
  }
  return "";
}

bool NameStaysInFolder(std::string_view name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool NameStaysInFolderOrSay(const std::string& name, const char* kind) {
  if (NameStaysInFolder(name)) return true;
  ReportRefusedOnce(kind, name, "names a place outside the data folder");
  return false;
}

std::string FindFileNoCase(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = Utf8Path(path);
  if (fs::is_regular_file(p, ec)) return path;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string wanted = Utf8Name(p.filename());
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualNoCase(Utf8Name(it->path().filename()), wanted) && it->is_regular_file(ec))
      return Utf8Name(p.has_parent_path() ? it->path() : it->path().filename());
  }
  return {};
}

std::vector<std::string> LocationFilesIn(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(Utf8Path(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string ext = Utf8Name(it->path().extension());
    if (ext == ".X" || ext == ".x") names.push_back(Utf8Name(it->path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Temporaries of this file left by a run that died while writing: any "<name>.tmp-<pid>" of another process.
void RemoveStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = Utf8Path(path);
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string prefix = Utf8Name(p.filename()) + ".tmp-", mine = prefix + std::to_string(os::CurrentProcess());
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8Name(it->path().filename());
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 && name != mine &&
        name.size() - prefix.size() < 10 && name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
      // Another game running now may be writing it: only a process that is gone leaves a temporary behind.
      if (os::ProcessIsGone(std::stol(name.substr(prefix.size())))) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
      }
    }
  }
}

// The file a name leads to: through any symbolic links (a dotfiles folder links the settings), so that a write
// replaces the link's target and the link stays.
std::string ThroughLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p = Utf8Path(path);
  for (int hops = 0; hops < 32; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return Utf8Name(p);
}

}  // namespace

bool FolderIsWritable(const std::string& folder) {
  std::filesystem::path p = Utf8Path(folder);
  std::error_code ec;
  while (!p.empty() && !std::filesystem::exists(p, ec) && p.has_parent_path() && p.parent_path() != p)
    p = p.parent_path();
  return !p.empty() && os::MayCreateIn(Utf8Name(p));
}

Status WriteFileAtomically(const std::string& name, std::string_view data) {
  const std::string path = ThroughLinks(name);
  // Only a regular file is replaced: a name (or a link) that leads to a device, a FIFO or a folder stays as it is.
  if (const os::Kind kind = os::KindOf(path); kind != os::Kind::Regular && kind != os::Kind::Missing) {
    errno = kind == os::Kind::Folder ? EISDIR : EINVAL;
    return Status::Refused(kind == os::Kind::Folder ? std::strerror(EISDIR) : "it is not a regular file");
  }
  RemoveStaleTemporaries(path);
  const std::string temp = path + ".tmp-" + std::to_string(os::CurrentProcess());
  errno = 0;
  if (os::WriteDurably(temp, data) && os::ReplaceDurably(temp, path)) return {};
  const int why = errno == 0 ? EIO : errno;  // a short write without an error is a full disk's
  std::error_code ignored;
  std::filesystem::remove(Utf8Path(temp), ignored);
  errno = why;
  return Status::Failed(std::strerror(why));
}

bool IdentifyFile(const std::string& path, FileIdentity& out) { return os::Identify(path, out); }

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, size_t maxBytes) {
  if (path == nullptr) return false;
  // Only regular files: a name that is a FIFO or a device would block the game in open or read for ever.
  std::unique_ptr<FILE, int (*)(FILE*)> f(os::OpenRegularForReading(path), std::fclose);
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  long size = std::ftell(f.get());
  if (size < 0 || static_cast<unsigned long>(size) > maxBytes) return false;
  std::rewind(f.get());
  out.resize(static_cast<size_t>(size));
  return size == 0 || std::fread(out.data(), 1, out.size(), f.get()) == out.size();
}

}  // namespace velmora
