#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Folders.h"
#include "app/Game.h"
#include "app/Settings.h"
#include "app/SettingsSchema.h"
#include "app/Shell.h"
#include "base/Utf8Path.h"
#include "check/WorldCheck.h"
#include "system/Diagnostics.h"
#include "system/Journal.h"
#include "system/MediaGraph.h"
#include "system/OsFiles.h"

namespace {

// The match is exact: an unset variable, or "true" where "1" is asked for, counts as no.
bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, value) == 0;
}

// What the game starts with: the command line wins over the environment, the environment over what was remembered.
struct Start {
  velmora::DisplayOptions display;
  velmora::Projection projection = velmora::Projection::Flat;
  int volume = 100, pointer = 100;
  bool reveal = true;
};

Start StartFrom(const velmora::CommandLine& options, const velmora::Settings& settings) {
  using velmora::Setting;
  Start s;
  s.display.fullscreen = options.fullscreen.value_or(
      EnvIs("VELMORA_WINDOWED", "1") ? false : RememberedSetting(settings, Setting::Window) != 0);
  s.display.messageBoxes = !options.noCredits && !EnvIs("VELMORA_NO_CREDITS", "1");
  s.projection = options.projection.value_or(
      RememberedSetting(settings, Setting::View) != 0 ? velmora::Projection::Perspective : velmora::Projection::Flat);
  s.volume = RememberedSetting(settings, Setting::Volume);
  s.pointer = RememberedSetting(settings, Setting::Pointer);
  s.reveal = RememberedSetting(settings, Setting::Reveal) != 0;
  return s;
}

// The journal to record into, as an absolute name (empty for none); false, with why, when it cannot be written.
bool PrepareRecording(const velmora::CommandLine& options, std::string& record) {
  using namespace velmora;
  record = options.record;
  if (const char* env = std::getenv("VELMORA_RECORD"); record.empty() && env != nullptr) record = env;
  if (record.empty()) return true;
  // Before the world folder is entered, so that a relative name means the folder the game was started in; asked
  // now, so that a journal that cannot be written is named before anything is played.
  std::error_code ec;
  const std::filesystem::path asked = Utf8Path(record);
  record = Utf8Name(std::filesystem::absolute(asked, ec));
  const Status prepared = ec ? Status::Failed(ec.message()) : PrepareJournal(record);
  if (prepared) return true;
  Say("cannot record into %s: %s\n", Utf8Name(asked).c_str(), prepared.Why().c_str());
  return false;
}

// The world folder, entered: the game opens its files by the names the world gives them. False, with why (in a
// message box too when there is no world), when there is none to play.
bool EnterWorld(const velmora::FolderChoice& folders, velmora::Platform& platform) {
  using namespace velmora;
  if (folders.data.empty()) {
    const std::string text = MissingWorldText(folders);
    Say("%s", text.c_str());
    platform.ShowError("Velmora", text.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::current_path(Utf8Path(folders.data), ec);
  if (!ec) return true;
  Say("cannot enter %s: %s\n", os::Shown(folders.data).c_str(), ec.message().c_str());
  return false;
}

using Remember = std::function<void(velmora::Setting, int)>;

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  os::UseParentConsole();
  CommandLine options;
  if (const std::optional<int> exitStatus = ParseCommandLine(os::Arguments(argc, argv), options)) return *exitStatus;

  const std::string settingsPath = SettingsPath();
  // Told on screen too where the system has no terminal for a windowed program (Windows).
  std::string startNote;
  auto note = [&startNote](const std::string& text) {
    Say("%s", text.c_str());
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
  const Remember remember = [&keeper](Setting setting, int value) {
    keeper.Remember(SettingKey(setting), FormatSetting(setting, value));
  };
  const Start start = StartFrom(options, settings);
  std::string record;
  if (!PrepareRecording(options, record)) return 1;

  const FolderChoice folders = ChooseFolders(RequestFromEnvironment(options.data, options.saves));
  if (folders.savesForLackOfHome && !folders.data.empty())
    note("neither XDG_DATA_HOME nor HOME is set, so saved games and screenshots go into " + folders.saves + "\n");
  if (!folders.data.empty() && !folders.savesNote.empty()) note(folders.savesNote);
  std::unique_ptr<Platform> platform = CreateSdlPlatform(start.display);
  if (!startNote.empty() && os::OnWindows()) platform->ShowError("Velmora", startNote.c_str());
  if (!EnterWorld(folders, *platform)) return 1;

  if (!record.empty()) platform = CreateRecordingPlatform(std::move(platform), record);
  if (AudioBackend* audio = platform->Audio()) audio->SetVolume(start.volume);

  // The start picture decodes on a second core while the window and renderer are made.
  std::unique_ptr<PicturePrefetcher> startPicture = PrefetchStartPicture(kStartFile, kStartNode);
  Shell* shellMade = nullptr;  // the game's options reach the shell's window through it
  Shell shell(*platform, [&](RenderDevice& device, Window& window, Platform& p) -> std::unique_ptr<ShellGame> {
    auto game = std::make_unique<Game>(&device, &window, &p);
    game->SetPointerSpeed(start.pointer);
    if (options.author) game->SetAuthorMode([] { return CheckWorld(".").findings; });  // the game runs in its world
    game->SetRevealAllowed(start.reveal);
    game->SetProgramHooks({[&shellMade] { return shellMade != nullptr && shellMade->Fullscreen(); },
                           [&shellMade] {
                             if (shellMade != nullptr) shellMade->ToggleFullscreen();
                           },
                           [&keeper](const char* key, const std::string& value) { keeper.Remember(key, value); },
                           [&keeper] { return keeper.TakeProblem(); }});
    game->SetStartPrefetcher(std::move(startPicture));
    game->SetProjection(start.projection);
    game->SetSaveFolder(folders.saves);
    game->OnProjectionSwitched(
        [&remember](Projection now) { remember(Setting::View, now == Projection::Perspective); });
    return game;
  });
  shellMade = &shell;
  PlayerKeys keys;
  // Where the system has a pictures folder of its own (Windows), screenshots go there; else beside the saves.
  const std::string pictures = velmora::os::UserPicturesFolder();
  keys.screenshotFolder = pictures.empty() || !options.saves.empty() ? folders.saves : pictures + "/Velmora";
  keys.fullscreenChanged = [&remember](bool on) { remember(Setting::Window, on); };
  keys.volumeChanged = [&remember](int volume) { remember(Setting::Volume, volume); };
  shell.SetPlayerKeys(std::move(keys));
  return shell.Run();
}
