#pragma once
// Where the world is read from and where saves, screenshots and the settings go: started inside a world folder of
// the player's own the game keeps everything there; installed (even when started inside the installed world, which
// the package owns), it reads the installed world and writes into the player's own folders.
#include <string>
#include <vector>

namespace velmora {

// What the choice depends on, gathered once from the command line, the environment and the program's place.
struct FolderRequest {
  std::string dataOption;                      // --data DIR, or empty
  std::string savesOption;                     // --saves DIR, or empty
  std::string workingFolder;                   // where the program was started
  std::string programFolder;                   // the folder of the running program, or empty
  std::string installedData;                   // the world's place as installed, or empty
  std::string xdgDataHome, xdgDataDirs, home;  // as the environment has them
  std::string appData = {};                    // the system's own per-user data folder (Windows), or empty
  bool workingFolderWritable = true;           // the player may create files where the game was started
  // Where the package keeps the world, from the program's folder: share/velmora below it on Windows, where the
  // program sits at the top of its folder.
  std::string worldFromProgram = "../share/velmora";
  // Windows: the system names each user's data folder, or none; its players are told its own names for things.
  bool windows = false;
};

struct FolderChoice {
  std::string data;                   // the world folder (absolute); empty when none holds the start file
  std::string saves;                  // saves and screenshots (absolute), created on first use
  std::vector<std::string> lookedIn;  // every folder tried for the world, in order
  std::vector<std::string> why;       // beside each: why it could not be opened, or empty
  bool savesForLackOfHome = false;    // saves fell back to the working folder: no XDG_DATA_HOME, no HOME
  std::string savesNote;              // on Windows, what to tell the player when AppData could not be used
  bool windows = false;               // as asked
};

// The request as this process sees it.
FolderRequest RequestFromEnvironment(std::string dataOption, std::string savesOption);

FolderChoice ChooseFolders(const FolderRequest& request);

// True when the folder holds the start location file (in any case).
bool HoldsWorld(const std::string& folder);

// What to tell a player when no folder holds a world: where it looked and how to get one.
std::string MissingWorldText(const FolderChoice& choice);

}  // namespace velmora
