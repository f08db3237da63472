/*
 * Maps a menu choice to a new screen that the caller owns and must still Load before it can draw.
 */
#include "ui/Screens.h"

#include "ui/OptionsScreen.h"
#include "ui/SaveLoadScreen.h"

namespace velmora {

std::unique_ptr<Screen> CreateScreen(ScreenKind kind, RenderDevice* device, Window* window,
                                     const std::string& saveFolder, OptionsTarget* options) {
  switch (kind) {
    case ScreenKind::About: return std::make_unique<AboutScreen>(device);
    case ScreenKind::Exit: return std::make_unique<ExitScreen>(device, window);
    case ScreenKind::Load: return std::make_unique<SaveLoadScreen>(device, SaveLoadScreen::kLoadMode, saveFolder);
    case ScreenKind::Save: return std::make_unique<SaveLoadScreen>(device, SaveLoadScreen::kSaveMode, saveFolder);
    case ScreenKind::Options:
      // The options screen keeps a reference to its target, so the target is required here and has
      // to outlive the screen.
      if (options == nullptr) return nullptr;
      return std::make_unique<OptionsScreen>(device, *options);
  }
  return nullptr;
}

}  // namespace velmora
