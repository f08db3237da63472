/*
 * Frames each puzzle call: the public Load, Draw and Update store the frame's time in now_ and
 * then run the derived class's hook, so hooks read now_ instead of taking a parameter. A solved
 * puzzle leaves its exit with OfferExit, and the caller collects it through GetExitLink. The
 * device, sounds and flags are plain pointers that are not owned and must outlive the puzzle.
 */
#pragma once
// What every puzzle shares: its borrowed references and pointer mapping, pictures drawn over the panorama, its exit
// link, and the frame's time.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Pictures.h"
#include "input/MouseDevice.h"
#include "puzzles/Puzzle.h"
#include "puzzles/PuzzleAssets.h"
#include "sound/SoundSet.h"
#include "state/GameFlags.h"
#include "state/StoryFlags.h"

namespace velmora {

class PuzzleBase : public Puzzle {
 public:
  PuzzleBase(RenderDevice* device, ScreenToPicture toPicture, SoundSet* sounds, GameFlags* flags)
      : device_(device), toPicture_(std::move(toPicture)), sounds_(sounds), flags_(flags) {}
  void Load(uint32_t now) final {
    now_ = now;
    LoadBoard();
  }
  void Draw(uint32_t now) final {
    now_ = now;
    DrawBoard();
  }
  void Update(MouseDevice& mouse, uint32_t now) final {
    now_ = now;
    HandleMouse(mouse);
  }
  bool OwnsCursor() override { return false; }
  // Empties exit_ as it reads it, so one offer is handed out once and later calls give none.
  std::optional<PuzzleExit> GetExitLink() override { return std::exchange(exit_, std::nullopt); }

 protected:
  virtual void LoadBoard() = 0;
  virtual void DrawBoard() = 0;
  virtual void HandleMouse(MouseDevice& mouse) = 0;
  void Play(const char* file) const {
    if (sounds_ != nullptr) sounds_->Play(file, 0);
  }
  // A flag that is not found matches no value, not even 0.
  bool FlagIs(uint32_t id, uint32_t value) const {
    const GameFlag* f = flags_ ? flags_->Find(id) : nullptr;
    return f != nullptr && f->value == value;
  }
  void SetFlag(uint32_t id, uint32_t value) const {
    if (flags_ != nullptr) flags_->Set(id, value);
  }
  // Draws a picture with its top-left corner at a screen pixel.
  void DrawAt(SpriteTexture* picture, float x, float y) {
    // sprite_ is null until the derived LoadBoard creates it; until then drawing does nothing.
    if (picture == nullptr || !sprite_) return;
    spot_ = {x, y};
    picture->SetPosition(spot_);
    sprite_->Draw(picture);
  }
  // Without a mapping it returns false and leaves px and py as the caller set them.
  bool MapPointer(const MouseDevice& m, int32_t& px, int32_t& py) const {
    if (!toPicture_) return false;
    const PicturePoint p = toPicture_(m.X(), m.Y());
    px = p.x, py = p.y;
    return true;
  }
  std::unique_ptr<SpriteTexture> LoadPicture(const char* file) const {
    auto p = std::make_unique<SpriteTexture>(device_);
    p->LoadFile(file);
    return p;
  }
  void OfferExit(PuzzleExit exit) { exit_ = exit; }

  RenderDevice* device_;
  ScreenToPicture toPicture_;
  SoundSet* sounds_;
  GameFlags* flags_;
  std::unique_ptr<SpriteRenderer> sprite_;
  std::optional<PuzzleExit> exit_;
  Vector2 spot_;
  uint32_t now_ = 0;  // the time of the frame being handled
};

}  // namespace velmora
