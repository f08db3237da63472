#pragma once
// The picture files of the interface: cursors, the menu row's buttons and the screens' panels. One home for the
// game, the world generator and the world checker.
#include <cstdint>

#include "input/CursorIds.h"
#include "system/Types.h"

namespace velmora::assets {

struct CursorFile {
  int32_t id;
  const char* file;
  uint32_t hotspotX, hotspotY;
};
// In the order they are loaded: each at its id.
inline constexpr CursorFile kCursorFiles[kCursorCount] = {
    {CursorNeutral, "Cursor_Neutral.dds", 0, 0}, {CursorLeft, "Cursor_Left.dds", 0, 0},
    {CursorRight, "Cursor_Right.dds", 0, 0},     {CursorForward, "Cursor_Forward.dds", 0, 0},
    {CursorPeg, "Cursor_Peg.dds", 64, 64},       {CursorBackwards, "Cursor_Backwards.dds", 0, 0},
};
constexpr bool CursorFilesAtTheirIds() {
  for (uint32_t i = 0; i < kCursorCount; ++i)
    if (kCursorFiles[i].id != static_cast<int32_t>(i)) return false;
  return true;
}
static_assert(CursorFilesAtTheirIds());

// The menu row's buttons, left to right (open, save, about, exit, options): unlit and lit.
struct ButtonFiles {
  const char *cold, *hot;
};
inline constexpr ButtonFiles kMenuButtons[5] = {{"Open_Main_cold.dds", "Open_Main_Hot.dds"},
                                                {"Save_Main_Cold.dds", "Save_Main_Hot.dds"},
                                                {"About_cold.dds", "About_hot.dds"},
                                                {"Exit_Cold.dds", "Exit_Hot.dds"},
                                                {"Options_Cold.dds", "Options_Hot.dds"}};

inline constexpr const char* kSavePanel = "Save.loc";
inline constexpr const char* kLoadPanel = "Load.loc";
inline constexpr const char* kExitPanel = "exit.loc";
inline constexpr const char* kAboutPanel = "about.loc";
inline constexpr const char* kSlotMarker = "slot.dds";
inline constexpr const char* kOptionsPanel = "options.loc";

// Every screen's panel is drawn with its corner at screen (kPanelX, kPanelY), kPanelSize pixels square.
inline constexpr int32_t kPanelX = 256, kPanelY = 128, kPanelSize = 512;
inline constexpr Box kPanel{kPanelX, kPanelY, kPanelX + kPanelSize - 1, kPanelY + kPanelSize - 1};
inline constexpr Vector2 kPanelCorner{static_cast<float>(kPanelX), static_cast<float>(kPanelY)};

// The options panel's rows, in panel coordinates: the generator paints the labels and plaques, the game the values
// in its font and takes the clicks.
namespace options {
inline constexpr int kRows = 5;
enum Row { Display = 0, View = 1, Volume = 2, PointerSpeed = 3, Reveal = 4 };
inline constexpr const char* kLabels[kRows] = {"Display", "View", "Volume", "Pointer speed", "Hotspot reveal (H)"};
inline constexpr int kRowCentre[kRows] = {170, 225, 280, 335, 390};
inline constexpr int kRowHalf = 20;
inline constexpr int kLabelLeft = 44;
// A row's value plaque; stepped rows (volume, pointer speed) have - and + at its ends, kStep wide.
inline constexpr int kValueLeft = 262, kValueRight = 468, kStep = 40;
inline constexpr bool Stepped(int row) { return row == Volume || row == PointerSpeed; }
// The plaque that closes the panel.
inline constexpr int kBackLeft = 186, kBackRight = 326, kBackTop = 440, kBackBottom = 484;
inline constexpr Box kBack{kBackLeft, kBackTop, kBackRight, kBackBottom};
}  // namespace options

}  // namespace velmora::assets
