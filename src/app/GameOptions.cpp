// What the options screen shows and changes, and where each change is remembered.
#include <algorithm>

#include "app/Game.h"
#include "app/SettingsSchema.h"

namespace velmora {

// ApplyOptions compares against this, so each field must read the live state that its branch there
// changes. With no audio backend the volume reads 100.
OptionValues Game::Options() const {
  OptionValues v;
  v.fullscreen = hooks_.fullscreen && hooks_.fullscreen();
  v.perspective = projection_ == Projection::Perspective;
  const AudioBackend* audio = platform_ ? platform_->Audio() : nullptr;
  v.volume = audio ? audio->Volume() : 100;
  v.pointerSpeed = pointerSpeed_;
  v.reveal = revealAllowed_;
  return v;
}

// Only fields that differ from the current state act, so handing back unchanged options writes
// nothing. The view is not remembered here but through projectionSwitched_, which main connects to
// the settings.
void Game::ApplyOptions(const OptionValues& v) {
  const OptionValues was = Options();
  auto remember = [this](Setting setting, int value) {
    if (hooks_.remember) hooks_.remember(SettingKey(setting), FormatSetting(setting, value));
  };
  // The hook can only flip the window, so calling it without a difference would leave the wanted
  // mode.
  if (v.fullscreen != was.fullscreen && hooks_.toggleFullscreen) hooks_.toggleFullscreen();
  if (v.perspective != was.perspective) {
    SetProjection(v.perspective ? Projection::Perspective : Projection::Flat);
    if (projectionSwitched_) projectionSwitched_(projection_);
  }
  if (AudioBackend* audio = platform_ ? platform_->Audio() : nullptr; audio && v.volume != was.volume) {
    audio->SetVolume(v.volume);
    // Read back from the backend, so the value remembered is the one in force.
    remember(Setting::Volume, audio->Volume());
  }
  if (v.pointerSpeed != was.pointerSpeed) {
    SetPointerSpeed(v.pointerSpeed);
    remember(Setting::Pointer, pointerSpeed_);
  }
  if (v.reveal != was.reveal) {
    revealAllowed_ = v.reveal;
    remember(Setting::Reveal, revealAllowed_ ? 1 : 0);
  }
}

// Out-of-range requests land on the nearest limit, and the clamped value is kept even with no
// mouse source.
void Game::SetPointerSpeed(int percent) {
  pointerSpeed_ = std::clamp(percent, kPointerSpeedMin, kPointerSpeedMax);
  if (MouseSource* source = platform_ ? platform_->Mouse() : nullptr) source->SetSpeed(pointerSpeed_);
}

// Does not call projectionSwitched_; F5 and ApplyOptions do that themselves after switching.
void Game::SetProjection(Projection projection) {
  projection_ = projection;
  if (location_) location_->SetProjection(projection);
}

}  // namespace velmora
