#pragma once
// The player's settings: "key = value" lines, "#" starting a comment, kept in
// $XDG_CONFIG_HOME/velmora/velmora.conf (or ~/.config/velmora/velmora.conf).
#include <map>
#include <string>

namespace velmora {

class Settings {
 public:
  // Reads the file; a missing file gives no settings. A line that is not "key = value" is named on standard
  // error (with its file and line) and skipped; the rest still count.
  static Settings Load(const std::string& path);
  // Writes every setting, sorted by key, replacing the file whole (never half-written). False on failure.
  bool Save(const std::string& path) const;

  // The value of a key, or `fallback` when it is not set.
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }

 private:
  std::map<std::string, std::string> values_;
};

// Where the settings file lives; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string SettingsPath();

}  // namespace velmora
