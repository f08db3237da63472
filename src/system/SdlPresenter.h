#pragma once
// Frames onto the SDL window, through the renderer that suits the machine, at most 60 a second.
#include <SDL.h>

#include <memory>
#include <string>

#include "system/Presenter.h"

namespace velmora {

// Null when no renderer can be made (why in `problem`, where SDL says). `mustRedraw` is raised by the event pump
// when the window's pixels were lost or rescaled: the next frame is then shown even if unchanged.
std::unique_ptr<Presenter> CreateSdlPresenter(SDL_Window* window, bool& mustRedraw, std::string& problem);

}  // namespace velmora
