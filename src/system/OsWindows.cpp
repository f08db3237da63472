/*
 * Carries out the file, process, folder, time and console operations of velmora::os with Win32
 * calls. UTF-8 paths go through Wide to the wide-character calls, and names from the system come
 * back through Narrow. Files opened for the C library start as handles, are checked to be on a
 * disk, and are then handed to FileFromHandle, which takes ownership. Where callers expect errno,
 * SetErrnoFrom translates the Win32 error, which has to be fetched before another call can replace
 * it.
 */
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "system/OsFiles.h"

namespace velmora::os {
namespace {

std::wstring Wide(const std::string& utf8) {
  // The conversion call treats a length of 0 as an error, so an empty string is answered here.
  if (utf8.empty()) return {};
  // The first call only measures, the second fills. With the length passed in, no ending zero is
  // counted: "é" is two bytes in and one unit out.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The count includes the ending zero: "abc" gives 4 and a string of 3. 0 is a failure and 1 an
  // empty text, and both come back empty.
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// A device, in any folder: the name's last part is one (CON, NUL, COM1... with or without an extension).
bool ReservedName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // "C:\saves\nul.txt" is tested as "nul.txt"; a name without a slash is tested whole.
  return WindowsDeviceName(std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1));
}

// Folds the many Win32 codes into a few errno values that strerror can put into words. Anything
// not listed becomes EIO, so errno is never left at zero after a failure.
void SetErrnoFrom(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    default: errno = EIO; break;
  }
}

// Takes over `h` in every case, so callers must not close it afterwards. Ownership moves from the
// handle to the descriptor to the FILE, and a step that fails closes what it was given.
FILE* FileFromHandle(HANDLE h, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  FILE* f = _fdopen(fd, mode);
  // Closing the descriptor closes the handle under it too.
  if (f == nullptr) _close(fd);
  return f;
}

}  // namespace

Kind KindOf(const std::string& path) {
  // Decided by the name alone, before the disk is asked.
  if (ReservedName(path)) return Kind::Other;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return Kind::Missing;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Folder;
  return data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE ? Kind::Other : Kind::Regular;
}

long CurrentProcess() { return static_cast<long>(GetCurrentProcessId()); }

bool ProcessIsGone(long pid) {
  if (pid <= 0) return false;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Any other error, such as access denied, leaves the process counted as running.
  if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  // A finished process can still be opened while someone holds a handle to it, so its exit code
  // has to be asked as well.
  const bool exited = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
  CloseHandle(h);
  return exited;
}

FILE* OpenRegularForReading(const std::string& path) {
  if (KindOf(path) != Kind::Regular) return nullptr;
  // All three kinds of sharing are allowed, so reading does not stop others from writing, renaming
  // or deleting the file meanwhile.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  // Asks the opened handle itself, since the earlier check went by name only; a pipe or a console
  // is not of the disk type.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return nullptr;
  }
  return FileFromHandle(h, _O_RDONLY | _O_BINARY, "rb");
}

FILE* OpenRegularForWriting(const std::string& path, std::string& why) {
  const Kind kind = KindOf(path);
  if (kind != Kind::Regular && kind != Kind::Missing) {
    why = "it is not a regular file";
    return nullptr;
  }
  // Others may read the file while it is being written, but not write to it. CREATE_ALWAYS empties
  // an existing one.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetErrnoFrom(GetLastError());
    why = std::strerror(errno);
    return nullptr;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    why = "it is not a regular file";
    return nullptr;
  }
  return FileFromHandle(h, _O_WRONLY | _O_BINARY, "wb");
}

bool WriteDurably(const std::string& temp, std::string_view data) {
  HANDLE h = CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetErrnoFrom(GetLastError());
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    // WriteFile counts in 32 bits, so large data goes in pieces of at most 1 GiB: 2.5 GiB takes
    // writes of 1, 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD wrote = 0;
    // A write that succeeds with nothing written counts as a failure, or the loop would never end.
    ok = WriteFile(h, data.data() + done, chunk, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  ok = ok && FlushFileBuffers(h);
  // Fetched before CloseHandle, which could replace it. If only the close fails this stays 0,
  // which SetErrnoFrom turns into EIO.
  const DWORD error = ok ? 0 : GetLastError();
  ok = CloseHandle(h) && ok;
  if (!ok) SetErrnoFrom(error);
  return ok;
}

bool ReplaceDurably(const std::string& temp, const std::string& path) {
  // One step, and not reported done before the new name is on the disk.
  const std::wstring target = Wide(path);
  // Copying is not among the flags, so a move to another volume fails instead of turning into a
  // copy that could stop halfway.
  if (!MoveFileExW(Wide(temp).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    SetErrnoFrom(GetLastError());
    return false;
  }
  return true;
}

bool Identify(const std::string& path, FileIdentity& out) {
  // Asks for attributes only, not for the content; the backup flag is what lets a folder be opened
  // as well.
  HANDLE h =
      CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return false;
  out.device = info.dwVolumeSerialNumber;
  // The system gives the file's number in two 32-bit halves: high 1 and low 2 make 4294967298.
  out.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const uint64_t ticks =
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  // From 1601 in tenths of microseconds to Unix time, as elsewhere; whole seconds first, so no date overflows.
  out.modifiedSeconds = static_cast<int64_t>(ticks / 10000000) - 11644473600;
  // The rest is in units of 100 ns. 116444736015000000 ticks are 11644473601 s, so 1 s after 1970,
  // and the remaining 5000000 become 500000000 ns.
  out.modifiedNanos = static_cast<uint32_t>(ticks % 10000000) * 100;
  return true;
}

bool MayCreateIn(const std::string& folder) {
  // Windows' access rights are lists, not bits: try it.
  const std::wstring probe = Wide(folder) + L"\\.velmora-probe-" + std::to_wstring(GetCurrentProcessId());
  // CREATE_NEW never touches an existing file, and the process number in the name keeps two
  // running games apart. The probe vanishes when its handle is closed.
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::tm LocalTime(std::time_t when) {
  // Through the system's own calendar, which dates to the year 30827 (the C library's stops at 3000, Wine's
  // sooner): a date past the year 9999 is told as that year's last second, as elsewhere.
  constexpr std::time_t kLatest = 253402300799;  // 9999-12-31 23:59:59 UTC
  // Moments before 1970 are told as its first second, which also keeps the unsigned sum below from
  // wrapping.
  when = std::clamp<std::time_t>(when, 0, kLatest);
  // The largest clamped moment gives about 2.65e18 ticks, well within 64 bits.
  const uint64_t ticks = (static_cast<uint64_t>(when) + 11644473600u) * 10000000u;
  FILETIME utcTime{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  std::tm out{};
  // If either conversion fails, the time is told in UTC.
  if (!FileTimeToSystemTime(&utcTime, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  // A zone ahead of UTC can carry the last hours of 9999 into the year 10000. The fields are year,
  // month, weekday, day, then the time; 5 is Friday.
  if (local.wYear > 9999) local = {9999, 12, 5, 31, 23, 59, 59, 0};
  out.tm_year = local.wYear - 1900, out.tm_mon = local.wMonth - 1, out.tm_mday = local.wDay;
  out.tm_hour = local.wHour, out.tm_min = local.wMinute, out.tm_sec = local.wSecond, out.tm_wday = local.wDayOfWeek;
  static constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int y = local.wYear;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // Days before the month, plus the day counted from 0, plus the leap day from March on: 1 March
  // 2024 is 59 + 1 - 1 + 1 = 60.
  out.tm_yday = kBefore[out.tm_mon] + out.tm_mday - 1 + (leap && out.tm_mon > 1 ? 1 : 0);
  out.tm_isdst = 0;
  return out;
}

std::string ProgramPath() {
  wchar_t buffer[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  // A result as long as the buffer means the path was cut off, and a cut path would name another
  // file.
  if (n == 0 || n >= std::size(buffer)) return {};
  return Narrow(buffer);
}

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) out = Narrow(path);
  // Has to be freed whether or not the call succeeded; a null pointer does no harm here.
  CoTaskMemFree(path);
  return out;
}

}  // namespace

bool OnWindows() { return true; }

std::string Shown(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string UserAppDataFolder() {
  // A roaming folder that is missing or cannot be written (a broken profile, a policy) would lose every save:
  // the local one keeps them on this machine at least.
  for (const KNOWNFOLDERID* id : {&FOLDERID_RoamingAppData, &FOLDERID_LocalAppData}) {
    const std::string folder = KnownFolder(*id);
    // The roaming folder comes first, and a folder counts only if a probe file can really be
    // created in it. When neither passes, the result is empty.
    if (!folder.empty() && KindOf(folder) == Kind::Folder && MayCreateIn(folder)) return folder;
  }
  return "";
}
std::string UserPicturesFolder() { return KnownFolder(FOLDERID_Pictures); }

void UseParentConsole() {
  // Output already going somewhere (a file, a pipe) stays there.
  auto usable = [](DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
  };
  // One usable stream is enough to leave both as they are.
  if (usable(STD_OUTPUT_HANDLE) || usable(STD_ERROR_HANDLE)) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from the desktop: no console, and none is made
  FILE* ignored = nullptr;
  // Attaching does not connect the C streams that were set up at the start, so each is reopened on
  // the console.
  freopen_s(&ignored, "CONOUT$", "w", stdout);
  freopen_s(&ignored, "CONOUT$", "w", stderr);
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  // Falls back to the narrow arguments as `main` received them.
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(Narrow(wide[i]));
  // The array and its strings are one block, freed by this single call, so they are copied out
  // first.
  LocalFree(wide);
  return out;
}

// For example, "a b.exe" "c" is passed on as ""a b.exe" "c"", and what cmd leaves after dropping
// the outer pair is the original line.
int RunCommand(const std::string& command) {
  // cmd /c drops the first and the last quote of a line that starts with one: an outer pair keeps the rest whole.
  return _wsystem(Wide("\"" + command + "\"").c_str());
}

}  // namespace velmora::os
