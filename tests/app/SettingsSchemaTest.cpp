// The settings' one table: what the game writes for a value it reads back as that value.
#include <gtest/gtest.h>

#include "app/SettingsSchema.h"

namespace velmora {
namespace {

TEST(SettingsSchemaTest, EachSettingReadsBackWhatItWritesAndItsDefaultIsAValueItUses) {
  const std::pair<Setting, std::vector<int>> values[] = {
      {Setting::Window, {0, 1}},     {Setting::View, {0, 1}},   {Setting::Volume, {0, 55, 100}},
      {Setting::Pointer, {25, 300}}, {Setting::Reveal, {0, 1}},
  };
  for (const auto& [setting, usable] : values) {
    const SettingSpec& spec = SpecOf(setting);
    EXPECT_EQ(spec.setting, setting);
    EXPECT_TRUE(KnownSetting(spec.key));
    for (int v : usable) EXPECT_EQ(spec.parse(spec.format(v)), v) << spec.key << " " << v;
    EXPECT_EQ(spec.parse(spec.format(spec.fallback)), spec.fallback) << spec.key;
  }
  EXPECT_EQ(FormatSetting(Setting::Window, 1), "fullscreen");
  EXPECT_EQ(FormatSetting(Setting::View, 1), "perspective");
  EXPECT_EQ(FormatSetting(Setting::Reveal, 0), "off");
  EXPECT_EQ(SpecOf(Setting::Volume).parse("101"), std::nullopt);
  EXPECT_EQ(SpecOf(Setting::Pointer).parse("24"), std::nullopt);
  EXPECT_FALSE(KnownSetting("colour"));
}

}  // namespace
}  // namespace velmora
