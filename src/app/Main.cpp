#include "app/Game.h"
#include "app/Shell.h"

int main() {
  using namespace velmora;
  auto platform = CreateSdlPlatform();
  Shell shell(*platform, [](RenderDevice& device, Window& window, Platform& p) -> std::unique_ptr<ShellGame> {
    return std::make_unique<Game>(&device, &window, &p);
  });
  return shell.Run();
}
