#pragma once
// What files and processes look like to the operating system: the one place with a POSIX and a Windows version
// (OsPosix.cpp, OsWindows.cpp; the build takes the one for its system). Paths are UTF-8 everywhere.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "system/Files.h"

namespace velmora::os {

enum class Kind { Missing, Regular, Folder, Other };
// What a name leads to (through links). Devices, FIFOs and, on Windows, the reserved names (CON, NUL, COM1...) are
// Other: nothing is ever read from or written to them.
Kind KindOf(const std::string& path);

long CurrentProcess();
// True only when no process of that number runs any more.
bool ProcessIsGone(long pid);

// A regular file opened for binary reading, never blocking on a FIFO or a device; null otherwise.
FILE* OpenRegularForReading(const std::string& path);
// A file created (or emptied) for writing, only if it is or becomes a regular file; null with `why` otherwise.
FILE* OpenRegularForWriting(const std::string& path, std::string& why);

// Creates `temp`, writes all of `data` and flushes it to the disk; false with errno set on any failure.
bool WriteDurably(const std::string& temp, std::string_view data);
// Puts `temp` in the place of `path` in one step and makes the change durable; false with errno set on failure.
bool ReplaceDurably(const std::string& temp, const std::string& path);

bool Identify(const std::string& path, FileIdentity& out);

// True when this process may create files in an existing folder.
bool MayCreateIn(const std::string& folder);

// The local time of a moment, for names and messages.
std::tm LocalTime(std::time_t when);

// The running program's own file; empty when the system will not say.
std::string ProgramPath();

// True on Windows, whose players are told Windows' own names for things (velmora.exe, %APPDATA%, backslashes).
bool OnWindows();
// A path as this system writes it to its users: one kind of separator.
std::string Shown(const std::string& path);

// Where the system keeps each user's program data and pictures, on systems that name such folders themselves
// (Windows' roaming AppData, or the local one when that cannot be used, and Pictures); empty elsewhere (XDG's
// variables name them there) and when the system names none the program can create files in.
std::string UserAppDataFolder();
std::string UserPicturesFolder();

// A windowed program started from a console prints there (--help, --version, problems); one started from a desktop
// or with its output redirected keeps what it was given. Nothing to do on systems without the distinction.
void UseParentConsole();

// The command line as UTF-8, whatever the system's code page (Windows hands `main` narrow names in it).
std::vector<std::string> Arguments(int argc, char** argv);

// Runs a command line through the system's shell, its names in UTF-8; zero when it ran and succeeded.
int RunCommand(const std::string& command);

}  // namespace velmora::os
