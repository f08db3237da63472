/*
 * Shows the options panel and turns presses into changed settings. Update() maps a press to a row
 * and step through RowAt(), edits a copy of the target's values and hands the whole set back;
 * Draw() reads the values afresh, so the panel keeps no settings of its own. Load() must come
 * before Draw(), which otherwise paints nothing. Once closed, the screen reports its result a
 * single time through GetExitLink().
 */
#include "ui/OptionsScreen.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace velmora {

using namespace assets::options;

void OptionsScreen::Load() {
  if (device_ == nullptr) return;
  sprite_ = std::make_unique<SpriteRenderer>(device_);
  panel_ = std::make_unique<SpriteTexture>(device_);
  panel_->LoadFile(assets::kOptionsPanel);
  font_ = std::make_unique<Font>(device_);
}

// The inverse of RowAt() for a valid target: Volume with step -1 gives x = 256 + 262 + 20 = 538
// and y = 128 + 280 = 408.
void OptionsScreen::RowPoint(int row, int step, int32_t& x, int32_t& y) {
  y = kPanelY + kRowCentre[row];
  x = kPanelX + (step < 0   ? kValueLeft + kStep / 2
                 : step > 0 ? kValueRight - kStep / 2
                            : (kValueLeft + kValueRight) / 2);
}

void OptionsScreen::BackPoint(int32_t& x, int32_t& y) {
  x = kPanelX + (kBackLeft + kBackRight) / 2;
  y = kPanelY + (kBackTop + kBackBottom) / 2;
}

bool OptionsScreen::RowAt(int32_t x, int32_t y, int& row, int& step) {
  const int32_t px = x - kPanelX, py = y - kPanelY;
  if (px < kValueLeft || px > kValueRight) return false;
  for (int r = 0; r < kRows; ++r) {
    // Both edges count: the first row takes panel y 150 to 190, the second starts at 205, and the
    // gap between hits nothing.
    if (py < kRowCentre[r] - kRowHalf || py > kRowCentre[r] + kRowHalf) continue;
    row = r;
    step = 0;
    if (Stepped(r)) {
      if (px < kValueLeft + kStep)
        step = -1;
      else if (px > kValueRight - kStep)
        step = +1;
      else
        return false;  // the value itself
    }
    return true;
  }
  return false;
}

void OptionsScreen::Update(MouseDevice& mouse) {
  // Stored before the early return, since Draw() needs the position for its highlight even without
  // a press.
  pointerX_ = mouse.X(), pointerY_ = mouse.Y();
  if (done_ || !mouse.NewPress()) return;
  const int32_t x = mouse.X(), y = mouse.Y(), px = x - kPanelX, py = y - kPanelY;
  // kPanel is in screen coordinates but kBack in panel coordinates, hence the two different pairs.
  if (!assets::kPanel.Contains(x, y) || kBack.Contains(px, py)) {
    done_ = true;
    return;
  }
  int row = 0, step = 0;
  if (!RowAt(x, y, row, step)) return;
  OptionValues v = target_.Options();
  switch (row) {
    case Display: v.fullscreen = !v.fullscreen; break;
    case View: v.perspective = !v.perspective; break;
    case Volume: v.volume = std::clamp(v.volume + step * kVolumeStep, 0, 100); break;
    case PointerSpeed:
      v.pointerSpeed = std::clamp(v.pointerSpeed + step * kPointerSpeedStep, kPointerSpeedMin, kPointerSpeedMax);
      break;
    default: v.reveal = !v.reveal; break;
  }
  target_.ApplyOptions(v);
}

namespace {

// What row `r` shows for `v`; a percentage is written into `number`.
std::string_view ValueText(int r, const OptionValues& v, char (&number)[8]) {
  switch (r) {
    case Display: return v.fullscreen ? "Full screen" : "Window";
    case View: return v.perspective ? "Perspective" : "Flat";
    case Volume:
    case PointerSpeed: {
      const int n = std::snprintf(number, sizeof number, "%d%%", r == Volume ? v.volume : v.pointerSpeed);
      // snprintf returns a negative count on failure, which becomes an empty text here rather than
      // a huge length.
      return {number, static_cast<size_t>(std::max(n, 0))};
    }
    default: return v.reveal ? "On" : "Off";
  }
}

}  // namespace

void OptionsScreen::Draw() {
  if (!sprite_ || !panel_ || device_ == nullptr) return;
  panel_->SetPosition(assets::kPanelCorner);
  sprite_->Draw(panel_.get());
  if (!font_) return;
  const OptionValues v = target_.Options();
  int hotRow = -1, hotStep = 0;
  // RowAt() may have written the row before returning false, as over a stepped row's value, so it
  // is reset.
  if (!RowAt(pointerX_, pointerY_, hotRow, hotStep)) hotRow = -1;
  char number[8];
  // The rows share one buffer, so each text must be drawn before the next is made.
  for (int r = 0; r < kRows; ++r) DrawRow(r, ValueText(r, v, number), r == hotRow ? hotStep : kNotHot);
}

void OptionsScreen::DrawRow(int r, std::string_view text, int hotStep) {
  auto ink = [hotStep](int step) { return hotStep == step ? kHotInk : kInk; };
  const int32_t y = kPanelY + kRowCentre[r] - glyphs::kCellHeight / 2;
  const int32_t middle = kPanelX + (kValueLeft + kValueRight) / 2;
  font_->Draw(text, middle - Font::Width(text) / 2, y, 255, ink(0));
  if (!Stepped(r)) return;
  font_->Draw("-", kPanelX + kValueLeft + kStep / 2 - glyphs::kCellWidth / 2, y, 255, ink(-1));
  font_->Draw("+", kPanelX + kValueRight - kStep / 2 - glyphs::kCellWidth / 2, y, 255, ink(+1));
}

std::optional<ScreenResult> OptionsScreen::GetExitLink() {
  // resultGiven_ keeps later calls from reporting the closing again.
  if (!done_ || resultGiven_) return std::nullopt;
  resultGiven_ = true;
  return ScreenResult{};
}

}  // namespace velmora
