// The settings' one table: what the game writes for a value it reads back as that value.
#include <gtest/gtest.h>

#include "app/SettingsSchema.h"

namespace velmora {
namespace {

// Formats sample values through the row RowOf finds for a setting and parses them back, then pins
// a few exact spellings and rejections.
TEST(SettingsSchemaTest, EachSettingReadsBackWhatItWritesAndItsDefaultIsAValueItUses) {
  const std::pair<Setting, std::vector<int>> values[] = {
      {Setting::Window, {0, 1}},     {Setting::View, {0, 1}},   {Setting::Volume, {0, 55, 100}},
      {Setting::Pointer, {25, 300}}, {Setting::Reveal, {0, 1}},
  };
  for (const auto& [setting, usable] : values) {
    const SettingRow& row = RowOf(setting);
    EXPECT_EQ(row.setting, setting);
    EXPECT_TRUE(KnownSetting(row.key));
    // parse returns an optional, so a text it refuses differs from v and fails here just as a
    // wrong number does.
    for (int v : usable) EXPECT_EQ(row.parse(row.format(v)), v) << row.key << " " << v;
    // A default outside its own row's range would parse to nullopt and fail.
    EXPECT_EQ(row.parse(row.format(row.fallback)), row.fallback) << row.key;
  }
  EXPECT_EQ(FormatSetting(Setting::Window, 1), "fullscreen");
  EXPECT_EQ(FormatSetting(Setting::View, 1), "perspective");
  EXPECT_EQ(FormatSetting(Setting::Reveal, 0), "off");
  // 100 and 25 were accepted above, so 101 and 24 fix the volume's upper and the pointer's lower
  // limit exactly.
  EXPECT_EQ(RowOf(Setting::Volume).parse("101"), std::nullopt);
  EXPECT_EQ(RowOf(Setting::Pointer).parse("24"), std::nullopt);
  EXPECT_FALSE(KnownSetting("colour"));
}

}  // namespace
}  // namespace velmora
