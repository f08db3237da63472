#include "app/Folders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/Shell.h"
#include "base/Utf8Path.h"
#include "system/Files.h"
#include "system/OsFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one look the same to callers, who treat both as not given.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// An absolute folder ignores the base. The path is tidied as text without touching the disk, so it
// works for folders that do not exist: "../share/velmora" from /opt/game/bin gives
// /opt/game/share/velmora.
std::string Absolute(const std::string& folder, const std::string& base) {
  fs::path p = Utf8Path(folder);
  if (p.is_relative()) p = Utf8Path(base) / p;
  return Utf8Name(p.lexically_normal());
}

// Why a folder that is there cannot be looked into ("Permission denied", "not a folder"); empty when it can, or when
// it is not there at all (then it simply holds no world).
std::string WhyNotOpened(const std::string& folder) {
  std::error_code ec;
  const fs::file_status status = fs::status(Utf8Path(folder), ec);
  if (ec || !fs::exists(status)) return ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "";
  if (!fs::is_directory(status)) return "not a folder";
  // Opening the folder is the real test, since status can succeed on one whose contents may not be
  // read.
  fs::directory_iterator it(Utf8Path(folder), ec);
  return ec ? ec.message() : "";
}

// A path in the one kind of separator the player's system writes.
std::string Shown(std::string path, bool windows) {
  if (windows) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  // equivalent compares what is on disk, so a link and its target match. It yields false when a
  // folder is missing, and then the tidied names decide.
  return fs::equivalent(Utf8Path(a), Utf8Path(b), ec) ||
         Utf8Path(a).lexically_normal() == Utf8Path(b).lexically_normal();
}

}  // namespace

FolderRequest RequestFromEnvironment(std::string dataOption, std::string savesOption) {
  FolderRequest r;
  r.dataOption = std::move(dataOption);
  r.savesOption = std::move(savesOption);
  std::error_code ec;
  r.workingFolder = Utf8Name(fs::current_path(ec));
  if (const std::string program = os::ProgramPath(); !program.empty())
    r.programFolder = Utf8Name(Utf8Path(program).parent_path());
#ifdef VELMORA_INSTALLED_DATA
  r.installedData = VELMORA_INSTALLED_DATA;
#endif
#ifdef VELMORA_WORLD_FROM_PROGRAM
  r.worldFromProgram = VELMORA_WORLD_FROM_PROGRAM;
#endif
  r.xdgDataHome = Env("XDG_DATA_HOME");
  r.xdgDataDirs = Env("XDG_DATA_DIRS");
  r.home = Env("HOME");
  r.appData = os::UserAppDataFolder();
  r.windows = os::OnWindows();
  r.workingFolderWritable = FolderIsWritable(r.workingFolder);
  return r;
}

bool HoldsWorld(const std::string& folder) {
  return !folder.empty() && !FindFileNoCase(Utf8Name(Utf8Path(folder) / kStartFile)).empty();
}

namespace {

// The folders that belong to the package: a world beside the program (a package unpacked anywhere), the installed
// place and the system's data folders. A game started inside one never writes there.
std::vector<std::string> InstalledFolders(const FolderRequest& r) {
  std::vector<std::string> installed;
  if (!r.programFolder.empty()) installed.push_back(Absolute(r.worldFromProgram, r.programFolder));
  installed.push_back(r.installedData);
  const std::string dirs = r.xdgDataDirs.empty() ? "/usr/local/share:/usr/share" : r.xdgDataDirs;
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') installed.push_back(Utf8Name(Utf8Path(dir) / "velmora"));
    start = end + 1;
  }
  return installed;
}

// Where saves go once the world is chosen.
std::string SavesFolder(const FolderRequest& r, const std::string& data, const std::vector<std::string>& installed,
                        FolderChoice& choice) {
  if (!r.savesOption.empty()) return Absolute(r.savesOption, r.workingFolder);
  const bool ownWorld = !data.empty() && SameFolder(data, r.workingFolder) && r.workingFolderWritable &&
                        std::none_of(installed.begin(), installed.end(), [&](const std::string& folder) {
                          return !folder.empty() && SameFolder(folder, data);
                        });
  if (ownWorld) return data;  // started inside a world folder of the player's own: everything stays there
  if (!r.appData.empty()) return Utf8Name(Utf8Path(r.appData) / "Velmora");
  if (r.windows) {
    // Never silently into the program's folder, which a player under Program Files cannot write anyway.
    choice.savesNote =
        "Windows names no folder Velmora can keep your saved games in (%APPDATA% is missing or cannot "
        "be used), so they go into\n" +
        Shown(r.workingFolder, true) +
        (r.workingFolderWritable ? "\n" : "\nwhich cannot be written either: games cannot be saved.\n");
    return r.workingFolder;
  }
  if (!r.xdgDataHome.empty() && r.xdgDataHome[0] == '/') return Utf8Name(Utf8Path(r.xdgDataHome) / "velmora");
  if (!r.home.empty()) return Utf8Name(Utf8Path(r.home) / ".local/share/velmora");
  choice.savesForLackOfHome = true;
  return r.workingFolder;
}

}  // namespace

FolderChoice ChooseFolders(const FolderRequest& r) {
  FolderChoice choice;
  choice.windows = r.windows;
  auto consider = [&choice](const std::string& folder) {
    if (folder.empty()) return;
    for (const std::string& seen : choice.lookedIn)
      if (SameFolder(seen, folder)) return;
    choice.lookedIn.push_back(folder);
  };
  const std::vector<std::string> installed = InstalledFolders(r);
  if (!r.dataOption.empty()) {
    consider(Absolute(r.dataOption, r.workingFolder));
  } else {
    consider(r.workingFolder);
    for (const std::string& folder : installed) consider(folder);
  }
  for (const std::string& folder : choice.lookedIn) {
    if (choice.data.empty() && HoldsWorld(folder)) choice.data = folder;
    const std::string device = r.windows ? WindowsRefusedPart(folder) : "";
    choice.why.push_back(!choice.data.empty() ? ""
                         : device.empty()     ? WhyNotOpened(folder)
                                          : "\"" + device + "\" is a name Windows keeps for a device, not a folder");
  }
  choice.saves = SavesFolder(r, choice.data, installed, choice);
  return choice;
}

std::string MissingWorldText(const FolderChoice& choice) {
  std::string text;
  if (choice.lookedIn.size() == 1 && !choice.why[0].empty()) {
    // The one folder asked for (--data) is there but cannot be opened: that is the whole story.
    text = "Velmora cannot open the world folder " + Shown(choice.lookedIn[0], choice.windows) + ": " + choice.why[0] +
           ".\n";
  } else {
    text = std::string("Velmora cannot find its world (the start location \"") + kStartFile + "\"). It looked in:\n";
    for (size_t i = 0; i < choice.lookedIn.size(); ++i)
      text += "  " + Shown(choice.lookedIn[i], choice.windows) +
              (choice.why[i].empty() ? "" : " (cannot open it: " + choice.why[i] + ")") + "\n";
  }
  text += choice.windows
              ? "\nInstall the game with its installer, or unpack its zip and start velmora.exe in the folder it\n"
                "made: both bring the world. A world made by hand (velmora-world.exe <folder>) is played with:\n"
                "velmora.exe --data <folder>\n"
              : "\nInstall the game's package, which brings the world, or start it with ./scripts/play.sh from its "
                "source,\nwhich makes the world. A world made by hand (velmora-world <folder>) is played with: "
                "velmora --data <folder>\n";
  return text;
}

}  // namespace velmora
