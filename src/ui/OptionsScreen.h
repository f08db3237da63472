#pragma once
// The options panel: display, view, volume, pointer speed and the hotspot reveal, each change applied at once.
#include <memory>
#include <string_view>

#include "graphics/Font.h"
#include "graphics/Pictures.h"
#include "input/MouseDevice.h"
#include "ui/InterfaceAssets.h"
#include "ui/Screens.h"

namespace velmora {

class OptionsScreen : public Screen {
 public:
  static constexpr uint32_t kInk = 0x2A1E12, kHotInk = 0x8C3A2A;
  static constexpr int32_t kPanelX = assets::kPanelX, kPanelY = assets::kPanelY;

  OptionsScreen(RenderDevice* device, OptionsTarget& target) : device_(device), target_(target) {}
  void Load() override;
  void Draw() override;
  // A press on a row's plaque changes it (toggles, or - and + on the stepped rows); Back or a press outside the panel
  // closes it.
  void Update(MouseDevice& mouse) override;
  std::optional<ScreenResult> GetExitLink() override;
  bool Done() const { return done_; }

  // The screen point at the middle of a row's plaque (its - or + with `step` -1 or +1), and of Back.
  static void RowPoint(int row, int step, int32_t& x, int32_t& y);
  static void BackPoint(int32_t& x, int32_t& y);

 private:
  // The row and step under a screen point: step 0 for a toggle, -1 or +1 for a stepped row's ends; false for none.
  static bool RowAt(int32_t x, int32_t y, int& row, int& step);
  // Row `r`'s value and, on a stepped row, its - and +; the part at `hotStep` in the hot ink.
  static constexpr int kNotHot = 2;  // no part of the row
  void DrawRow(int r, std::string_view text, int hotStep);

  RenderDevice* device_;
  OptionsTarget& target_;
  std::unique_ptr<SpriteRenderer> sprite_;
  std::unique_ptr<SpriteTexture> panel_;
  std::unique_ptr<Font> font_;
  int32_t pointerX_ = -1, pointerY_ = -1;
  bool done_ = false, resultGiven_ = false;
};

}  // namespace velmora
