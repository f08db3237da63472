#pragma once
// The settings the game reads and writes, one table: each key with its default, how its value is read and how it is
// written. Every value is a whole number to the game (a switch is 0 or 1). Any other key in the file is the
// player's own and is kept.
#include <optional>
#include <string>

#include "app/Settings.h"

namespace velmora {

enum class Setting { Window, View, Volume, Pointer, Reveal };

struct SettingRow {
  Setting setting;
  const char* key;
  int fallback;          // used when the file holds none, or one the game cannot use
  const char* expected;  // what a usable value is, for the message that names one that is not
  std::optional<int> (*parse)(const std::string& value);
  std::string (*format)(int value);
};

extern const SettingRow kSettingRows[5];

const SettingRow& RowOf(Setting setting);
inline const char* SettingKey(Setting setting) { return RowOf(setting).key; }
inline std::string FormatSetting(Setting setting, int value) { return RowOf(setting).format(value); }
// True for a key of the table.
bool KnownSetting(const std::string& key);
// The remembered value, or the default when there is none; a value the game cannot use is named on standard error
// and the default used instead.
int RememberedSetting(const Settings& settings, Setting setting);

}  // namespace velmora
