/*
 * Runs the four-slot panel for saving and loading, and the one-picture screens for quitting and
 * about. Load makes the textures and the slot labels, Draw paints them, Update turns a fresh mouse
 * press into done_ and, for a slot, result_, and GetExitLink hands the outcome over through
 * TakeResult. Load has to come before Draw, which paints nothing until the sprites exist; Update
 * does not depend on it. Once done_ is set, further presses change nothing.
 */
#include "ui/SaveLoadScreen.h"

#include "save/SaveGame.h"
#include "state/PlaceNames.h"
#include "system/Files.h"
#include "system/OsFiles.h"

namespace velmora {
namespace {

struct SlotPlace {
  float markerX, markerY;
  int32_t top, bottom;  // click rows; columns kSlotLeft to kSlotRight
  const char* file;     // chosen
  const char* tested;   // looked for when the screen opens
};
constexpr int32_t kSlotLeft = 450, kSlotRight = 650;
constexpr SlotPlace kSlots[4] = {
    {435, 375, 400, 450, "SAVEGAME00.X", "savegame00.x"},
    {435, 425, 460, 500, "SAVEGAME01.X", "savegame01.x"},
    {435, 475, 510, 550, "SAVEGAME02.X", "savegame02.x"},
    {435, 525, 560, 600, "SAVEGAME03.X", "savegame03.x"},
};

// The exit screen's answers, in screen pixels.
constexpr Box kYes{326, 498, 541, 921}, kNo{535, 498, 948, 921};

constexpr int32_t kLabelRight = 432;      // just left of the slots' markers
constexpr uint32_t kLabelInk = 0x3A2614;  // the panel's own brown ink

// A finished screen hands its result over once.
std::optional<ScreenResult> TakeResult(bool done, bool& given, const ScreenResult& result) {
  if (!done || given) return std::nullopt;
  given = true;
  return result;
}

}  // namespace

// "saves" and "SAVEGAME00.X" give "saves/SAVEGAME00.X". An empty folder must add no slash, or the
// path would start at the root.
std::string SlotPath(const std::string& saveFolder, const std::string& slotFile) {
  return saveFolder.empty() ? slotFile : saveFolder + "/" + slotFile;
}

SaveLoadScreen::SaveLoadScreen(RenderDevice* device, uint8_t mode, std::string saveFolder)
    : device_(device), mode_(mode), saveFolder_(std::move(saveFolder)) {}

void SaveLoadScreen::Load() {
  if (device_ == nullptr) return;
  sprite_ = std::make_unique<SpriteRenderer>(device_);
  panel_ = std::make_unique<SpriteTexture>(device_);
  slot_ = std::make_unique<SpriteTexture>(device_);
  panel_->LoadFile(mode_ == kSaveMode ? assets::kSavePanel : assets::kLoadPanel);
  slot_->LoadFile(assets::kSlotMarker);
  // In save mode all four slots keep their default of usable, since an empty slot can be saved to;
  // only loading depends on the files being there.
  if (mode_ == kLoadMode)
    for (int i = 0; i < 4; ++i)
      slotUsable_[static_cast<size_t>(i)] = !FindFileNoCase(SlotPath(saveFolder_, kSlots[i].tested)).empty();
  font_ = std::make_unique<Font>(device_);
  for (size_t i = 0; i < 4; ++i) {
    const std::optional<SaveSummary> save = SummariseSave(SlotPath(saveFolder_, kSlots[i].file).c_str());
    // A slot without a readable summary keeps two empty labels, which Draw can pass on like the
    // others.
    if (!save) continue;
    char when[32];
    const std::tm local = os::LocalTime(save->saved);
    // With a four-digit year this makes 16 characters, exactly kLabelChars, so the cut below
    // leaves the time whole.
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    labels_[i] = {story::NameOfPlace(save->scene).substr(0, kLabelChars), std::string(when).substr(0, kLabelChars)};
  }
}

void SaveLoadScreen::Draw() {
  if (!sprite_ || !panel_ || !slot_ || device_ == nullptr) return;
  panel_->SetPosition(panelPosition_);
  sprite_->Draw(panel_.get());
  BlendOver(*device_);
  for (int i = 0; i < 4; ++i) {
    if (!slotUsable_[static_cast<size_t>(i)]) continue;
    markerPosition_ = {kSlots[i].markerX, kSlots[i].markerY};
    slot_->SetPosition(markerPosition_);
    sprite_->Draw(slot_.get());
  }
  BlendOff(*device_);
  // Right-aligned against the markers, in the panel's ink, the two lines centred on the slot's row.
  for (size_t i = 0; i < 4; ++i) {
    // Slot 0 spans rows 400 to 450, so its middle is 425: the first line ends there and the second
    // begins there.
    const int32_t top = (kSlots[i].top + kSlots[i].bottom) / 2 - glyphs::kCellHeight;
    for (size_t line = 0; line < 2; ++line)
      font_->Draw(labels_[i][line], kLabelRight - Font::Width(labels_[i][line]),
                  top + static_cast<int32_t>(line) * glyphs::kCellHeight, 255, kLabelInk);
  }
}

void SaveLoadScreen::Update(MouseDevice& mouse) {
  if (done_ || !mouse.NewPress()) return;
  const int32_t x = mouse.X(), y = mouse.Y();
  for (const SlotPlace& s : kSlots) {
    if (!Box{kSlotLeft, s.top, kSlotRight, s.bottom}.Contains(x, y)) continue;
    // The file is looked for again at the press, because slotUsable_ only tells how things stood
    // when Load ran.
    if (mode_ == kLoadMode && FindFileNoCase(SlotPath(saveFolder_, s.file)).empty()) {
      done_ = true;  // an empty slot: nothing to load
      return;
    }
    result_ = {mode_ == kLoadMode ? ScreenResult::Action::LoadSlot : ScreenResult::Action::SaveSlot, s.file};
    done_ = true;
    return;
  }
  // Outside the panel, or on its left or top edge.
  const Box inside{assets::kPanel.left + 1, assets::kPanel.top + 1, assets::kPanel.right, assets::kPanel.bottom};
  // A press inside the panel that hits no slot, such as one at row 455 between the first two,
  // leaves the screen open.
  if (!inside.Contains(x, y)) done_ = true;
}

// result_ stays Close unless Update picked a slot, so a press outside the panel and one on an
// empty slot look the same to the caller.
std::optional<ScreenResult> SaveLoadScreen::GetExitLink() { return TakeResult(done_, resultGiven_, result_); }

void PictureScreen::Load() {
  // Without a device nothing is made, and the checks in Draw then skip the painting.
  if (device_ == nullptr) return;
  sprite_ = std::make_unique<SpriteRenderer>(device_);
  picture_ = std::make_unique<SpriteTexture>(device_);
  picture_->LoadFile(file_);
}

void PictureScreen::Draw() {
  if (sprite_ && picture_ && device_ != nullptr) {
    picture_->SetPosition(position_);
    sprite_->Draw(picture_.get());
  }
}

std::optional<ScreenResult> PictureScreen::GetExitLink() { return TakeResult(done_, resultGiven_, ScreenResult{}); }

void ExitScreen::Update(MouseDevice& mouse) {
  if (done_ || !mouse.NewPress()) return;
  const int32_t x = mouse.X(), y = mouse.Y();
  // Both answers are tested; where they overlap a press quits.
  if (kYes.Contains(x, y)) {
    SendMessage(window_, WM_DESTROY, 0, 0);
    done_ = true;
  }
  if (kNo.Contains(x, y)) done_ = true;
}

void AboutScreen::Update(MouseDevice& mouse) {
  if (mouse.NewPress()) done_ = true;
}

}  // namespace velmora
