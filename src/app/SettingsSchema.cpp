/*
 * Turns the text of the player's settings into the whole numbers the game works with, and back. A
 * lookup goes from a Setting to its row, from the row's key to the stored text, and through the
 * row's parse function to a number. Text that does not parse leads to a message and the row's
 * default, so the caller gets a usable number either way.
 */
#include "app/SettingsSchema.h"

#include "system/Diagnostics.h"
#include "ui/Screens.h"

namespace velmora {
namespace {

// A whole number from `least` to `most`, written in at most three plain digits.
std::optional<int> Number(const std::string& v, int least, int most) {
  // At most three digits keeps std::stoi from overflowing, and the digit test refuses signs and
  // spaces: "007" reads as 7, while "+50" and "1000" give nothing.
  if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int n = std::stoi(v);
  if (n < least || n > most) return std::nullopt;
  return n;
}

// One of two words: `yes` for 1, `no` for 0.
std::optional<int> Word(const std::string& v, const char* yes, const char* no) {
  if (v == yes) return 1;
  if (v == no) return 0;
  return std::nullopt;
}

}  // namespace

// In the two-word rows the number follows the order of Word's arguments, not that of the expected
// text: view's fallback 0 is flat.
const SettingRow kSettingRows[5] = {
    {Setting::Window, "window", 1, "fullscreen or windowed",
     [](const std::string& v) { return Word(v, "fullscreen", "windowed"); },
     [](int on) { return std::string(on != 0 ? "fullscreen" : "windowed"); }},
    {Setting::View, "view", 0, "flat or perspective",
     [](const std::string& v) { return Word(v, "perspective", "flat"); },
     [](int on) { return std::string(on != 0 ? "perspective" : "flat"); }},
    {Setting::Volume, "volume", 100, "a whole number from 0 to 100",
     [](const std::string& v) { return Number(v, 0, 100); }, [](int n) { return std::to_string(n); }},
    {Setting::Pointer, "pointer", 100, "a whole number from 25 to 300",
     [](const std::string& v) { return Number(v, kPointerSpeedMin, kPointerSpeedMax); },
     [](int n) { return std::to_string(n); }},
    {Setting::Reveal, "reveal", 1, "on or off", [](const std::string& v) { return Word(v, "on", "off"); },
     [](int on) { return std::string(on != 0 ? "on" : "off"); }},
};

const SettingRow& RowOf(Setting setting) {
  for (const SettingRow& row : kSettingRows)
    if (row.setting == setting) return row;
  return kSettingRows[0];  // every setting is in the table
}

bool KnownSetting(const std::string& key) {
  for (const SettingRow& row : kSettingRows)
    if (key == row.key) return true;
  return false;
}

int RememberedSetting(const Settings& settings, Setting setting) {
  const SettingRow& row = RowOf(setting);
  // The default is used in its written form, so an unset key takes the same path as a stored one
  // and prints no message: volume gives "100", then 100.
  const std::string fallback = row.format(row.fallback);
  const std::string value = settings.Get(row.key, fallback);
  if (const std::optional<int> parsed = row.parse(value)) return *parsed;
  Say("setting %s = \"%s\" is not %s; using %s\n", row.key, Printable(value).c_str(), row.expected, fallback.c_str());
  return row.fallback;
}

}  // namespace velmora
