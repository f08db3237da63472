#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Game.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "platform/Journal.h"

int main(int argc, char** argv) {
  using namespace velmora;
  const std::string settingsPath = SettingsPath();
  Settings settings = Settings::Load(settingsPath);
  // The remembered view, unless the command line asks for another for this run.
  Projection projection = settings.Get("view") == "perspective" ? Projection::Perspective : Projection::Flat;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--perspective") == 0) {
      projection = Projection::Perspective;
    } else if (std::strcmp(argv[i], "--flat") == 0) {
      projection = Projection::Flat;
    } else {
      std::fprintf(stderr, "usage: velmora [--flat | --perspective]\n");
      return 2;
    }
  }
  std::unique_ptr<Platform> platform = CreateSdlPlatform();
  // VELMORA_RECORD=path journals every input, for velmora-replay.
  if (const char* record = std::getenv("VELMORA_RECORD"); record != nullptr && *record != '\0')
    platform = CreateRecordingPlatform(std::move(platform), record);
  Shell shell(*platform, [&](RenderDevice& device, Window& window, Platform& p) -> std::unique_ptr<ShellGame> {
    auto game = std::make_unique<Game>(&device, &window, &p);
    game->SetProjection(projection);
    game->OnProjectionSwitched([&settings, &settingsPath](Projection now) {
      settings.Set("view", now == Projection::Perspective ? "perspective" : "flat");
      if (!settings.Save(settingsPath)) std::fprintf(stderr, "velmora: cannot write %s\n", settingsPath.c_str());
    });
    return game;
  });
  return shell.Run();
}
