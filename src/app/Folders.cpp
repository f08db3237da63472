#include "app/Folders.h"

#include <cstdlib>
#include <filesystem>

#include "app/Shell.h"
#include "platform/Files.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

std::string Absolute(const std::string& folder, const std::string& base) {
  fs::path p(folder);
  if (p.is_relative()) p = fs::path(base) / p;
  return p.lexically_normal().string();
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) || fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

}  // namespace

FolderRequest RequestFromEnvironment(std::string dataOption, std::string savesOption) {
  FolderRequest r;
  r.dataOption = std::move(dataOption);
  r.savesOption = std::move(savesOption);
  std::error_code ec;
  r.workingFolder = fs::current_path(ec).string();
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) r.programFolder = program.parent_path().string();
#ifdef VELMORA_INSTALLED_DATA
  r.installedData = VELMORA_INSTALLED_DATA;
#endif
  r.xdgDataHome = Env("XDG_DATA_HOME");
  r.xdgDataDirs = Env("XDG_DATA_DIRS");
  r.home = Env("HOME");
  return r;
}

bool HoldsWorld(const std::string& folder) {
  return !folder.empty() && !FindFileNoCase((fs::path(folder) / kStartFile).string()).empty();
}

FolderChoice ChooseFolders(const FolderRequest& r) {
  FolderChoice choice;
  auto consider = [&choice](const std::string& folder) {
    if (folder.empty()) return;
    for (const std::string& seen : choice.lookedIn)
      if (SameFolder(seen, folder)) return;
    choice.lookedIn.push_back(folder);
  };
  if (!r.dataOption.empty()) {
    consider(Absolute(r.dataOption, r.workingFolder));
  } else {
    consider(r.workingFolder);
    // A package unpacked anywhere finds its world beside the program; then the installed place and the
    // system's data folders.
    if (!r.programFolder.empty()) consider(Absolute("../share/velmora", r.programFolder));
    consider(r.installedData);
    std::string dirs = r.xdgDataDirs.empty() ? "/usr/local/share:/usr/share" : r.xdgDataDirs;
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string dir = dirs.substr(start, end - start);
      if (!dir.empty() && dir[0] == '/') consider((fs::path(dir) / "velmora").string());
      start = end + 1;
    }
  }
  for (const std::string& folder : choice.lookedIn)
    if (HoldsWorld(folder)) {
      choice.data = folder;
      break;
    }

  if (!r.savesOption.empty()) {
    choice.saves = Absolute(r.savesOption, r.workingFolder);
  } else if (!choice.data.empty() && SameFolder(choice.data, r.workingFolder)) {
    choice.saves = choice.data;  // started inside a world folder: everything stays there
  } else if (!r.xdgDataHome.empty() && r.xdgDataHome[0] == '/') {
    choice.saves = (fs::path(r.xdgDataHome) / "velmora").string();
  } else if (!r.home.empty()) {
    choice.saves = (fs::path(r.home) / ".local/share/velmora").string();
  } else {
    choice.saves = r.workingFolder;
    choice.savesForLackOfHome = true;
  }
  return choice;
}

std::string MissingWorldText(const FolderChoice& choice) {
  std::string text =
      std::string("Velmora cannot find its world (the start location \"") + kStartFile + "\"). It looked in:\n";
  for (const std::string& folder : choice.lookedIn) text += "  " + folder + "\n";
  text +=
      "\nInstall the game's package, which brings the world, or start it with ./scripts/play.sh from its source,\n"
      "which makes the world. A world made by hand (velmora-world <folder>) is played with: velmora --data <folder>\n";
  return text;
}

}  // namespace velmora
