/*
 * Carries out the file, process, folder and time operations of velmora::os with POSIX calls. The
 * two functions that return a FILE* check the type of what was really opened, on the descriptor,
 * and not only the name. WriteDurably followed by ReplaceDurably replaces a file so that its name
 * leads to the old content or the whole new one, never to a part. Failures come back as null,
 * false or an empty string, in places with errno or a reason in words.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "system/OsFiles.h"

namespace velmora::os {

Kind KindOf(const std::string& path) {
  struct stat st;
  // Follows links, so a link to nothing is Missing; so is a path that cannot be examined, for
  // instance for lack of permission.
  if (::stat(path.c_str(), &st) != 0) return Kind::Missing;
  if (S_ISREG(st.st_mode)) return Kind::Regular;
  return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

long CurrentProcess() { return static_cast<long>(::getpid()); }

// Signal 0 delivers nothing and only tests for the process. EPERM means it exists but belongs to
// someone else, so only ESRCH counts as gone. Zero and negative numbers would address process
// groups and are turned away first.
bool ProcessIsGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

FILE* OpenRegularForReading(const std::string& path) {
  // Non-blocking: a FIFO would hold the game in open or read for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
  // On success the FILE owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  if (f == nullptr) ::close(fd);
  return f;
}

FILE* OpenRegularForWriting(const std::string& path, std::string& why) {
  // Looked at before opening, because the open itself could already act on a device. Missing goes
  // through: O_CREAT makes the file, or the failed open gives the reason.
  if (const Kind kind = KindOf(path); kind != Kind::Regular && kind != Kind::Missing) {
    why = "it is not a regular file";
    return nullptr;
  }
  // Non-blocking, so that a FIFO made in the meantime cannot hold the game either.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "w") : nullptr;
  if (f == nullptr) {
    why = "it is not a regular file";
    ::close(fd);
  }
  return f;
}

bool WriteDurably(const std::string& temp, std::string_view data) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  errno = 0;
  size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    // write may take fewer bytes than asked: if 4 of 10 are taken, the next round offers the
    // remaining 6 from offset 4.
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // Skipped after a failed write, so that errno still tells of the write.
  ok = ok && ::fsync(fd) == 0;
  const int why = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok && errno == 0) errno = why;
  return ok;
}

bool ReplaceDurably(const std::string& temp, const std::string& path) {
  // Works only within one file system, so `temp` belongs in the same folder as `path`.
  if (std::rename(temp.c_str(), path.c_str()) != 0) return false;
  // The rename is only durable once the folder itself is on disk.
  const std::filesystem::path p(path);
  // A bare name such as "save.dat" has no parent part; its folder is the current one.
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

bool Identify(const std::string& path, FileIdentity& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  out.device = static_cast<uint64_t>(st.st_dev);
  out.inode = static_cast<uint64_t>(st.st_ino);
  out.size = static_cast<uint64_t>(st.st_size);
  out.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  out.modifiedNanos = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  return true;
}

// Creating a file takes both rights: write to add the entry, search to reach it.
bool MayCreateIn(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

std::tm LocalTime(std::time_t when) {
  // Past the year 9999 a file's date is told as that year's end (less a day's zones), keeping four digits.
  const std::time_t latest = 253402300799 - std::time_t{14} * 3600;
  // No zone is more than 14 hours ahead of UTC, so even there the result is at most 9999-12-31
  // 23:59:59.
  if (when > latest) when = latest;
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

bool OnWindows() { return false; }
std::string Shown(const std::string& path) { return path; }

std::string UserAppDataFolder() { return ""; }
std::string UserPicturesFolder() { return ""; }

std::string ProgramPath() {
  std::error_code ec;
  // With an error code given, a failure does not throw but yields an empty path, and so an empty
  // string.
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

void UseParentConsole() {}

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

// The result is a wait status, not the exit code (on Linux an exit with 1 gives 256), so only the
// comparison with zero means something.
int RunCommand(const std::string& command) { return std::system(command.c_str()); }

}  // namespace velmora::os
