#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WorldCheck.h"
#include "app/Folders.h"
#include "app/Game.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "system/Diagnostics.h"
#include "system/Journal.h"
#include "system/MediaGraph.h"
#include "system/OsFiles.h"
#include "xformat/Utf8Path.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora [--windowed | --fullscreen] [--flat | --perspective] [--data DIR] [--saves DIR]\n"
    "               [--no-credits] [--record FILE] [--author] [--version] [--help]\n";

constexpr const char* kHelp =
    "\n"
    "  --windowed, --fullscreen  a 1024 x 768 window, or the whole screen (remembered when switched in the game)\n"
    "  --flat, --perspective     how panoramas are shown (F5 switches in the game)\n"
    "  --data DIR                play the world in DIR\n"
    "  --saves DIR               keep saved games and screenshots in DIR\n"
    "  --no-credits              no opening message and no message boxes (problems go to standard error only)\n"
    "  --record FILE             journal every input into FILE, for velmora-replay\n"
    "  --author                  for content authors: an overlay names the place and outlines every hotspot with\n"
    "                            its target; F9 reloads the location file from disk and shows the checker's findings\n"
    "\n"
    "In the game: the arrows turn, Tab and Shift+Tab put the pointer on what can be used, Enter or Space clicks,\n"
    "Backspace steps back, holding H outlines what can be clicked. The menu row's last button opens the options.\n"
    "Escape quits, Alt+Enter or F11 switches full screen, F12 takes a screenshot, - and +\n"
    "change the volume.\n";

// Where things are kept, in the words of the player's system.
constexpr const char* kPlacesPosix =
    "Settings live in $XDG_CONFIG_HOME/velmora/velmora.conf, saves in $XDG_DATA_HOME/velmora/.\n";
constexpr const char* kPlacesWindows =
    "Settings live in %APPDATA%\\Velmora\\velmora.conf, saves in %APPDATA%\\Velmora, screenshots in\n"
    "Pictures\\Velmora.\n";

bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, value) == 0;
}

struct Options {
  std::optional<bool> fullscreen;
  std::optional<velmora::Projection> projection;
  std::string data, saves, record;
  bool noCredits = false;
  bool author = false;
};

// Nothing for a valid command line; otherwise the exit status.
std::optional<int> Parse(const std::vector<std::string>& argv, Options& o) {
  const size_t argc = argv.size();
  for (size_t i = 1; i < argc; ++i) {
    const std::string& a = argv[i];
    // A value never starts with "--": `--data --windowed` lacks its folder rather than naming one "--windowed".
    const bool hasValue = i + 1 < argc && argv[i + 1].compare(0, 2, "--") != 0;
    if (a == "--windowed" || a == "--fullscreen") {
      o.fullscreen = a == "--fullscreen";
    } else if (a == "--flat" || a == "--perspective") {
      o.projection = a == "--flat" ? velmora::Projection::Flat : velmora::Projection::Perspective;
    } else if ((a == "--data" || a == "--saves" || a == "--record") && hasValue && !argv[i + 1].empty()) {
      (a == "--data" ? o.data : a == "--saves" ? o.saves : o.record) = argv[++i];
    } else if (a == "--no-credits") {
      o.noCredits = true;
    } else if (a == "--author") {
      o.author = true;
    } else if (a == "--version") {
      std::printf("velmora %s\n", VELMORA_VERSION);
      return 0;
    } else if (a == "--help") {
      std::printf("%s%s%s", kUsage, kHelp, velmora::os::OnWindows() ? kPlacesWindows : kPlacesPosix);
      return 0;
    } else {
      const bool wantsValue = a == "--data" || a == "--saves" || a == "--record";
      velmora::Say("%s: %s\n%s", a.c_str(), wantsValue ? "needs a value" : "unknown option", kUsage);
      return 2;
    }
  }
  return std::nullopt;
}

// A remembered value the game cannot use is named, and the default used instead.
std::string Checked(const velmora::Settings& settings, const char* key, const char* fallback,
                    bool (*valid)(const std::string&), const char* expected) {
  std::string value = settings.Get(key, fallback);
  if (valid(value)) return value;
  velmora::Say("setting %s = \"%s\" is not %s; using %s\n", key, velmora::Printable(value).c_str(), expected, fallback);
  return fallback;
}

bool ValidWindow(const std::string& v) { return v == "fullscreen" || v == "windowed"; }
bool ValidView(const std::string& v) { return v == "flat" || v == "perspective"; }
bool ValidVolume(const std::string& v) {
  return !v.empty() && v.size() <= 3 && v.find_first_not_of("0123456789") == std::string::npos && std::stoi(v) <= 100;
}
bool ValidPointer(const std::string& v) {
  if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  const int n = std::stoi(v);
  return n >= velmora::kPointerSpeedMin && n <= velmora::kPointerSpeedMax;
}
bool ValidReveal(const std::string& v) { return v == "on" || v == "off"; }

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  os::UseParentConsole();
  Options options;
  if (const std::optional<int> exitStatus = Parse(os::Arguments(argc, argv), options)) return *exitStatus;

  const std::string settingsPath = SettingsPath();
  // Told on screen too where the system has no terminal for a windowed program (Windows).
  std::string startNote;
  auto note = [&startNote](const std::string& text) {
    velmora::Say("%s", text.c_str());
    startNote += text;
  };
  if (settingsPath.empty())
    note(os::OnWindows() ? "Windows names no folder Velmora can keep its settings in (%APPDATA% is missing or "
                           "cannot be used), so settings changed in the game are not remembered.\n"
                         : "neither XDG_CONFIG_HOME nor HOME is set, so settings changed in the game are not "
                           "remembered\n");
  const Settings settings = Settings::Load(settingsPath);
  // Destroyed after the shell (made before it): the last change reaches the disk before the game ends.
  SettingsKeeper keeper(settings, settingsPath);
  std::function<void(const char*, const std::string&)> remember = [&keeper](const char* key, const std::string& value) {
    keeper.Remember(key, value);
  };

  // The command line wins over the environment, the environment over what was remembered.
  DisplayOptions display;
  display.fullscreen = options.fullscreen.value_or(
      EnvIs("VELMORA_WINDOWED", "1")
          ? false
          : Checked(settings, "window", "fullscreen", ValidWindow, "fullscreen or windowed") == "fullscreen");
  display.messageBoxes = !options.noCredits && !EnvIs("VELMORA_NO_CREDITS", "1");
  const Projection projection = options.projection.value_or(
      Checked(settings, "view", "flat", ValidView, "flat or perspective") == "perspective" ? Projection::Perspective
                                                                                           : Projection::Flat);
  const int volume = std::stoi(Checked(settings, "volume", "100", ValidVolume, "a whole number from 0 to 100"));
  const int pointer = std::stoi(Checked(settings, "pointer", "100", ValidPointer, "a whole number from 25 to 300"));
  const bool reveal = Checked(settings, "reveal", "on", ValidReveal, "on or off") == "on";
  std::string record = options.record;
  if (const char* env = std::getenv("VELMORA_RECORD"); record.empty() && env != nullptr) record = env;
  std::error_code ec;
  if (!record.empty()) {
    // Before the world folder is entered, so that a relative name means the folder the game was started in; asked
    // now, so that a journal that cannot be written is named before anything is played.
    const std::filesystem::path asked = Utf8Path(record);
    record = Utf8Name(std::filesystem::absolute(asked, ec));
    const std::string why = ec ? ec.message() : PrepareJournal(record);
    if (!why.empty()) {
      velmora::Say("cannot record into %s: %s\n", Utf8Name(asked).c_str(), why.c_str());
      return 1;
    }
  }

  const FolderChoice folders = ChooseFolders(RequestFromEnvironment(options.data, options.saves));
  if (folders.savesForLackOfHome && !folders.data.empty())
    note("neither XDG_DATA_HOME nor HOME is set, so saved games and screenshots go into " + folders.saves + "\n");
  if (!folders.data.empty() && !folders.savesNote.empty()) note(folders.savesNote);
  std::unique_ptr<Platform> platform = CreateSdlPlatform(display);
  if (!startNote.empty() && os::OnWindows()) platform->ShowError("Velmora", startNote.c_str());
  if (folders.data.empty()) {
    const std::string text = MissingWorldText(folders);
    velmora::Say("%s", text.c_str());
    platform->ShowError("Velmora", text.c_str());
    return 1;
  }
  // The game opens its files by the names the world gives them, so it runs inside the world folder.
  std::filesystem::current_path(Utf8Path(folders.data), ec);
  if (ec) {
    velmora::Say("cannot enter %s: %s\n", os::Shown(folders.data).c_str(), ec.message().c_str());
    return 1;
  }

  if (!record.empty()) platform = CreateRecordingPlatform(std::move(platform), record);
  if (AudioBackend* audio = platform->Audio()) audio->SetVolume(volume);

  // The start picture decodes on a second core while the window and renderer are made.
  std::unique_ptr<PicturePrefetcher> startPicture = PrefetchStartPicture(kStartFile, kStartNode);
  Shell* shellMade = nullptr;  // the game's options reach the shell's window through it
  Shell shell(*platform, [&](RenderDevice& device, Window& window, Platform& p) -> std::unique_ptr<ShellGame> {
    auto game = std::make_unique<Game>(&device, &window, &p);
    game->SetPointerSpeed(pointer);
    if (options.author) game->SetAuthorMode([] { return CheckWorld(".").findings; });  // the game runs in its world
    game->SetRevealAllowed(reveal);
    game->SetProgramHooks({[&shellMade] { return shellMade != nullptr && shellMade->Fullscreen(); },
                           [&shellMade] {
                             if (shellMade != nullptr) shellMade->ToggleFullscreen();
                           },
                           remember, [&keeper] { return keeper.TakeProblem(); }});
    game->SetStartPrefetcher(std::move(startPicture));
    game->SetProjection(projection);
    game->SetSaveFolder(folders.saves);
    game->OnProjectionSwitched(
        [&remember](Projection now) { remember("view", now == Projection::Perspective ? "perspective" : "flat"); });
    return game;
  });
  shellMade = &shell;
  PlayerKeys keys;
  // Where the system has a pictures folder of its own (Windows), screenshots go there; else beside the saves.
  const std::string pictures = velmora::os::UserPicturesFolder();
  keys.screenshotFolder = pictures.empty() || !options.saves.empty() ? folders.saves : pictures + "/Velmora";
  keys.fullscreenChanged = [&remember](bool on) { remember("window", on ? "fullscreen" : "windowed"); };
  keys.volumeChanged = [&remember](int volume) { remember("volume", std::to_string(volume)); };
  shell.SetPlayerKeys(std::move(keys));
  return shell.Run();
}
