#pragma once
// The player's settings: "key = value" lines, "#" starting a comment, kept in
// $XDG_CONFIG_HOME/velmora/velmora.conf (or ~/.config/velmora/velmora.conf).
#include <map>
#include <mutex>
#include <string>

#include "base/Status.h"
#include "system/BackgroundQueue.h"

namespace velmora {

// The keys the game knows, with their defaults and spellings, are in SettingsSchema.h.
class Settings {
 public:
  // Reads the file; a missing file gives no settings. A line that is not "key = value", or a key the game does not
  // know, is named on standard error (with its file and line) and kept as it is; the rest still count. A file that
  // is there but cannot be read (too large, not a regular file, not readable) is named with why, and the game
  // never replaces it.
  static Settings Load(const std::string& path);
  // Writes the settings changed since the file was read into the file as it is now (another game may have
  // written it since): its comments, unknown keys and other lines stay, each changed setting's line takes its new
  // value (keeping its comment and line ending), new settings go at the end; the file is replaced whole (never
  // half-written). Fails (saying why) when it cannot, and always when the file could not be read.
  Status Save(const std::string& path) const;
  // After `saved` (a copy of these settings) was written: its values are the file's now, no longer changes.
  void Written(const Settings& saved);
  // False when a file was there that could not be read: it is left alone.
  bool Writable() const { return writable_; }

  // The value of a key, or `fallback` when it is not set.
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }

 private:
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> read_;  // as the file had them: only a changed setting rewrites its line
  bool writable_ = true;
};

// Remembers the player's changes in the settings file on a thread of its own: a change costs the frame nothing
// (the write's fsyncs took up to 18 ms each), changes made while a write runs are written together after it, and
// the last one is on disk when the keeper is destroyed.
class SettingsKeeper {
 public:
  SettingsKeeper(Settings settings, std::string path);
  ~SettingsKeeper();
  SettingsKeeper(const SettingsKeeper&) = delete;
  SettingsKeeper& operator=(const SettingsKeeper&) = delete;

  void Remember(const std::string& key, const std::string& value);
  // Waits until every change is on disk; the number of files written so far (changes come together).
  int Flush();
  // Why the last write failed, once: the game shows it, for players with no terminal to read. Empty otherwise.
  std::string TakeProblem();

 private:
  // One write of the settings as they are when it starts: the changes made before it are written together.
  void WriteLatest();

  std::string path_;
  std::mutex mutex_;
  Settings settings_;
  bool pending_ = false;  // a write is posted and has not yet taken its copy
  int writes_ = 0;
  std::string problem_;
  BackgroundQueue writer_;  // last: its end writes what is pending while the rest is still there
};

// Where the settings file lives; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string SettingsPath();

// A value from outside, fit to show in a message: control bytes escaped (\n, \x00), at most `longest` bytes.
std::string Printable(const std::string& value, size_t longest = 64);

}  // namespace velmora
