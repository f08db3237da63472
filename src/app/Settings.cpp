#include "app/Settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/SettingsSchema.h"
#include "base/Utf8Path.h"
#include "system/Diagnostics.h"
#include "system/Files.h"
#include "system/OsFiles.h"

namespace velmora {
namespace {

constexpr size_t kLargestFile = 1u << 20;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Carriage returns go too, so a file with CRLF line ends gives the same keys and values as one
// without.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Tells whether a text may be written as a key or a value: read back, a '#' would cut it off as a
// comment, a newline would split the line, and an '=' in a key would end the key early.
bool Plain(const std::string& s) { return s.find_first_of("=\n#") == std::string::npos; }

// The key of a "key = value" line (its comment removed), or empty.
std::string KeyOf(std::string line, std::string* value = nullptr) {
  // The comment goes first, so an '=' behind the '#' does not count: "volume = 30 # a=b" gives the
  // key "volume" and the value "30". Without an '=', *value is left untouched.
  if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return "";
  if (value != nullptr) *value = Trim(line.substr(eq + 1));
  return Trim(line.substr(0, eq));
}

// Why a settings file that is there cannot be read; empty when it can.
std::string Unreadable(const std::string& path, std::vector<uint8_t>& bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(Utf8Path(path), ec);
  if (ec) return ec.message();
  if (!fs::is_regular_file(st)) return "it is not a regular file";
  const uintmax_t size = fs::file_size(Utf8Path(path), ec);
  if (!ec && size > kLargestFile) return "it is larger than 1 MiB";
  // Cleared so that a reason left by some earlier call is not reported as this one's.
  errno = 0;
  if (!ReadWholeFile(path.c_str(), bytes, kLargestFile))
    return errno != 0 ? std::strerror(errno) : "it could not be read whole";
  return "";
}

// The file's lines without the byte-order mark (told whether there was one); each keeps its "\r" if it had one.
std::vector<std::string> SplitLines(std::string text, bool& byteOrderMark) {
  byteOrderMark = text.compare(0, 3, kByteOrderMark) == 0;
  if (byteOrderMark) text.erase(0, 3);
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A "key = value" line with a new value; what else the line holds stays: the key as written, the comment and the
// space before it, the "\r" of a CRLF line.
std::string WithValue(const std::string& line, const std::string& value) {
  const size_t eq = line.find('=');
  size_t tail = line.find('#', eq);  // what stays after the value: the comment with the blanks before it, or "\r"
  if (tail == std::string::npos)
    tail = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
  else
    while (tail > eq + 1 && (line[tail - 1] == ' ' || line[tail - 1] == '\t')) --tail;
  std::string out(line, 0, eq + 1);
  out += ' ';
  out += value;
  if (tail < line.size() && line[tail] == '#') out += ' ';
  out.append(line, tail, std::string::npos);
  return out;
}

// The file's lines as they are now (none when it is gone); false, with why, when it is there but cannot be read.
Status ReadLinesNow(const std::string& path, std::vector<std::string>& lines, bool& byteOrderMark) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(Utf8Path(path), ec))) return {};
  std::vector<uint8_t> bytes;
  if (std::string unreadable = Unreadable(path, bytes); !unreadable.empty())
    return Status::Refused(std::move(unreadable));
  lines = SplitLines(std::string(bytes.begin(), bytes.end()), byteOrderMark);
  return {};
}

std::map<std::string, std::string> ChangedSince(const std::map<std::string, std::string>& values,
                                                const std::map<std::string, std::string>& read) {
  std::map<std::string, std::string> changes;
  for (const auto& [key, value] : values)
    if (const auto was = read.find(key); was == read.end() || was->second != value) changes[key] = value;
  return changes;
}

// The file's text with the changes in: its comments, unknown keys and other lines stay, each changed setting's line
// takes its new value, and new settings go at the end.
std::string Rewritten(const std::vector<std::string>& lines, bool byteOrderMark,
                      const std::map<std::string, std::string>& changes) {
  const bool crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
  std::string text = byteOrderMark ? kByteOrderMark : "";
  if (lines.empty()) text += "# Velmora's settings, written by the game.\n";
  std::map<std::string, bool> written;
  for (const std::string& line : lines) {
    const std::string key = KeyOf(line);
    const auto it = changes.find(key);
    if (key.empty() || it == changes.end() || !Plain(it->second)) {
      text += line + "\n";  // the player's own: comments, other keys, lines the game cannot read
    } else if (!written[key]) {
      text += WithValue(line, it->second) + "\n";
      written[key] = true;
    }
  }
  for (const auto& [key, value] : changes)
    if (!written[key] && Plain(key) && Plain(value))
      text.append(key).append(" = ").append(value) += crlf ? "\r\n" : "\n";
  return text;
}

}  // namespace

Settings Settings::Load(const std::string& path) {
  Settings settings;
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(Utf8Path(path), ec))) return settings;
  std::vector<uint8_t> bytes;
  if (const std::string why = Unreadable(path, bytes); !why.empty()) {
    Say("cannot read the settings file %s (%s); it is left as it is\n", Printable(path, 4096).c_str(), why.c_str());
    settings.writable_ = false;
    return settings;
  }
  bool byteOrderMark = false;
  int lineNo = 0;
  for (const std::string& line : SplitLines(std::string(bytes.begin(), bytes.end()), byteOrderMark)) {
    ++lineNo;
    std::string bare = line;
    if (const size_t hash = bare.find('#'); hash != std::string::npos) bare.resize(hash);
    if (Trim(bare).empty()) continue;
    std::string value;
    const std::string key = KeyOf(line, &value);
    if (key.empty()) {
      Say("%s line %d: not \"key = value\"; kept as it is\n", path.c_str(), lineNo);
      continue;
    }
    if (!KnownSetting(key))
      Say("%s line %d: unknown setting \"%s\"; kept as it is\n", path.c_str(), lineNo, Printable(key).c_str());
    settings.values_[key] = value;
  }
  settings.read_ = settings.values_;
  return settings;
}

Status Settings::Save(const std::string& path) const {
  if (path.empty()) return Status::Missing("there is no place for settings");
  if (!writable_) return Status::Refused("the file could not be read, so it is left as it is");
  // Into the file as it is now: another game running at once may have written its own changes since this one
  // read it, and only this game's changes are this game's to write.
  std::vector<std::string> lines;  // none when the file is gone
  bool byteOrderMark = false;
  if (Status read = ReadLinesNow(path, lines, byteOrderMark); !read) return read;
  const std::string text = Rewritten(lines, byteOrderMark, ChangedSince(values_, read_));
  std::error_code ec;
  std::filesystem::create_directories(Utf8Path(path).parent_path(), ec);
  return WriteFileAtomically(path, text);
}

void Settings::Written(const Settings& saved) {
  for (const auto& [key, value] : saved.values_) read_[key] = value;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const {
  const auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

SettingsKeeper::SettingsKeeper(Settings settings, std::string path)
    : path_(std::move(path)), settings_(std::move(settings)) {}

SettingsKeeper::~SettingsKeeper() = default;

void SettingsKeeper::Remember(const std::string& key, const std::string& value) {
  const std::lock_guard<std::mutex> lock(mutex_);
  settings_.Set(key, value);
  // Named at the start: no place to keep them, or a file that could not be read and stays as it is.
  if (path_.empty() || !settings_.Writable()) return;
  if (std::exchange(pending_, true)) return;  // the write already posted takes this change too
  writer_.Post([this] { WriteLatest(); });
}

int SettingsKeeper::Flush() {
  writer_.Flush();
  const std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

std::string SettingsKeeper::TakeProblem() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(problem_, std::string());
}

void SettingsKeeper::WriteLatest() {
  std::unique_lock<std::mutex> lock(mutex_);
  const Settings snapshot = settings_;
  pending_ = false;  // a change from now on posts a write of its own
  lock.unlock();
  const Status saved = snapshot.Save(path_);
  if (!saved) Say("cannot write %s: %s\n", os::Shown(path_).c_str(), saved.Why().c_str());
  lock.lock();
  if (saved) settings_.Written(snapshot);
  problem_ = saved.Why();
  ++writes_;
}

std::string SettingsPath() {
  if (const std::string appData = os::UserAppDataFolder(); !appData.empty()) return appData + "/Velmora/velmora.conf";
  if (os::OnWindows()) return "";  // none: HOME there is some other program's notion
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::string(config) + "/velmora/velmora.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/velmora/velmora.conf";
  return "";
}

std::string Printable(const std::string& value, size_t longest) {
  std::string out;
  for (const char c : value) {
    // Tested before each byte, so an escape begun below the limit is finished whole, and the dots
    // come on top: with a limit of 4, "abcdef" gives "abcd...".
    if (out.size() >= longest) {
      out += "...";
      break;
    }
    // Where char is signed, the bytes of UTF-8 letters are negative and would pass the test for
    // control bytes below; unsigned, they go through unchanged.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace velmora
