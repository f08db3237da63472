#include <cstdlib>

#include "app/Game.h"
#include "app/Shell.h"
#include "platform/Journal.h"

int main() {
  using namespace velmora;
  std::unique_ptr<Platform> platform = CreateSdlPlatform();
  // VELMORA_RECORD=path journals every input, for velmora-replay.
  if (const char* record = std::getenv("VELMORA_RECORD"); record != nullptr && *record != '\0')
    platform = CreateRecordingPlatform(std::move(platform), record);
  Shell shell(*platform, [](RenderDevice& device, Window& window, Platform& p) -> std::unique_ptr<ShellGame> {
    return std::make_unique<Game>(&device, &window, &p);
  });
  return shell.Run();
}
