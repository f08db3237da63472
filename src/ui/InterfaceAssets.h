#pragma once
// The picture files of the interface: cursors, the menu row's buttons and the screens' panels. One home for the
// game, the world generator and the world checker.
#include <cstdint>

namespace velmora::assets {

struct CursorFile {
  const char* file;
  uint32_t hotspotX, hotspotY;
};
// In the order they are loaded; the index is the cursor id.
inline constexpr CursorFile kCursorFiles[6] = {
    {"Cursor_Neutral.dds", 0, 0}, {"Cursor_Left.dds", 0, 0},  {"Cursor_Right.dds", 0, 0},
    {"Cursor_Forward.dds", 0, 0}, {"Cursor_Peg.dds", 64, 64}, {"Cursor_Backwards.dds", 0, 0},
};

// The menu row's four buttons, left to right (open, save, about, exit): unlit and lit.
struct ButtonFiles {
  const char *cold, *hot;
};
inline constexpr ButtonFiles kMenuButtons[4] = {{"Open_Main_cold.dds", "Open_Main_Hot.dds"},
                                                {"Save_Main_Cold.dds", "Save_Main_Hot.dds"},
                                                {"About_cold.dds", "About_hot.dds"},
                                                {"Exit_Cold.dds", "Exit_Hot.dds"}};

inline constexpr const char* kSavePanel = "Save.loc";
inline constexpr const char* kLoadPanel = "Load.loc";
inline constexpr const char* kExitPanel = "exit.loc";
inline constexpr const char* kAboutPanel = "about.loc";
inline constexpr const char* kSlotMarker = "slot.dds";

}  // namespace velmora::assets
