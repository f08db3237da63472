#pragma once
// The panel of four save slots, opened from the menu row to save or to load.
#include <array>
#include <memory>
#include <string>

#include "graphics/Font.h"
#include "graphics/Pictures.h"
#include "input/MouseDevice.h"
#include "ui/InterfaceAssets.h"
#include "ui/Screens.h"

namespace velmora {

class SaveLoadScreen : public Screen {
 public:
  static constexpr uint8_t kLoadMode = 0;
  static constexpr uint8_t kSaveMode = 1;

  // `saveFolder` holds the slots; empty for the working folder.
  SaveLoadScreen(RenderDevice* device, uint8_t mode, std::string saveFolder = "");
  void Load() override;
  void Draw() override;
  void Update(MouseDevice& mouse) override;
  std::optional<ScreenResult> GetExitLink() override;

  bool SlotUsable(int slot) const { return slotUsable_[static_cast<size_t>(slot)]; }
  // Beside each slot that holds a save: its place, and when it was saved ("2026-12-18 08:24", local time); empty
  // for an empty slot.
  static constexpr size_t kLabelChars = 16;  // what fits between the panel's edge and the slot's marker
  const std::array<std::string, 2>& SlotLabel(int slot) const { return labels_[static_cast<size_t>(slot)]; }
  bool Done() const { return done_; }
  uint8_t Mode() const { return mode_; }

 private:
  std::unique_ptr<SpriteRenderer> sprite_;
  std::unique_ptr<SpriteTexture> panel_;
  std::unique_ptr<SpriteTexture> slot_;
  std::unique_ptr<Font> font_;
  std::array<std::array<std::string, 2>, 4> labels_;
  RenderDevice* device_;
  bool done_ = false;
  uint8_t mode_;
  std::string saveFolder_;
  std::array<bool, 4> slotUsable_{true, true, true, true};
  bool resultGiven_ = false;
  ScreenResult result_;  // Close until a slot is chosen
  Vector2 panelPosition_ = assets::kPanelCorner;
  Vector2 markerPosition_;
};

// A slot's file in the save folder (empty for the working folder).
std::string SlotPath(const std::string& saveFolder, const std::string& slotFile);

// A screen of one picture at the panels' corner that finishes on a press; the subclass decides which press.
class PictureScreen : public Screen {
 public:
  PictureScreen(RenderDevice* device, const char* picture) : device_(device), file_(picture) {}
  void Load() override;
  void Draw() override;
  std::optional<ScreenResult> GetExitLink() override;

 protected:
  bool done_ = false;

 private:
  std::unique_ptr<SpriteRenderer> sprite_;
  std::unique_ptr<SpriteTexture> picture_;
  RenderDevice* device_;
  const char* file_;
  bool resultGiven_ = false;
  Vector2 position_ = assets::kPanelCorner;
};

// Asks whether to quit; a yes sends the window its destroy message.
class ExitScreen : public PictureScreen {
 public:
  ExitScreen(RenderDevice* device, Window* window) : PictureScreen(device, assets::kExitPanel), window_(window) {}
  void Update(MouseDevice& mouse) override;

 private:
  Window* window_;
};

// Shows the about picture until the next press.
class AboutScreen : public PictureScreen {
 public:
  explicit AboutScreen(RenderDevice* device) : PictureScreen(device, assets::kAboutPanel) {}
  void Update(MouseDevice& mouse) override;
};

}  // namespace velmora
